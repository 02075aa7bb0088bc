// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis encoding: analysis in blocks of 1024 frames, pages appended as they complete.
#include "formats/VorbisWriter.h"

#include <vorbis/vorbisenc.h>


namespace {

constexpr size_t kBlockFrames = 1024;

// Owns the libvorbis and libogg state for one encode. The two flags record how far the set-up got,
// so that an early return from EncodeOggVorbis clears only what was initialised.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool dspReady = false;
    bool streamReady = false;
    std::vector<uint8_t> out;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Tears down in reverse order of set-up; the dsp state refers to info, so info has to go last.
    ~Encoder() {
        if (streamReady) {
            ogg_stream_clear(&stream);
        }
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // The page points into memory of the stream that later libogg calls may reuse, so its header
    // and body are copied at once.
    void Append(const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }

    // Moves every finished packet into the stream and every full page into the output.
    void Drain() {
        ogg_packet packet;
        ogg_page page;
        // Blocks become available only once enough samples are buffered, so one call may yield
        // none or several. Each passes through the bitrate manager, which hands out the packets. A
        // page that is not yet full stays in the stream for a later call or the final flush.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(page);
                }
            }
        }
    }
};

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const int16_t* samples, size_t frameCount, int channels,
                                     uint32_t rate, float quality) {
    if (channels <= 0 || channels > 8 || rate == 0 || (frameCount > 0 && samples == nullptr)) {
        return {};
    }
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, channels, static_cast<long>(rate), quality) != 0) {
        return {};
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "Halvek2");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0) {
        return {};
    }
    vorbis_block_init(&e.dsp, &e.block);
    e.dspReady = true;
    // A fixed serial number keeps the output the same for the same input.
    ogg_stream_init(&e.stream, 0x48564B32);
    e.streamReady = true;

    ogg_packet header;
    ogg_packet commentPacket;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentPacket);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    // Flushing, rather than waiting for full pages, closes the header pages here, because Vorbis
    // audio data must begin on a fresh page.
    while (ogg_stream_flush(&e.stream, &page) != 0) {
        e.Append(page);
    }

    for (size_t start = 0; start < frameCount; start += kBlockFrames) {
        // The last block takes what is left: 2500 frames go in as 1024, 1024 and 452.
        const size_t n = frameCount - start < kBlockFrames ? frameCount - start : kBlockFrames;
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                // Interleaved input is split into one float array per channel and scaled to -1.0
                // up to just below 1.0. In stereo, frame 3 of channel 1 is samples[7].
                buffer[c][i] = samples[(start + i) * static_cast<size_t>(channels) +
                                       static_cast<size_t>(c)] /
                               32768.0f;
            }
        }
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        e.Drain();
    }
    // A count of zero tells libvorbis that no more samples follow, which lets the next Drain get
    // the blocks still held back.
    vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
    e.Drain();
    // Writes out the last, partly filled page, which pageout may have left behind.
    while (ogg_stream_flush(&e.stream, &page) != 0) {
        e.Append(page);
    }
    return e.out;
}
