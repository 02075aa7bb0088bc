// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's screen.
//
// Sections: the shown location and its background bake; the keys and the pointer; the
// play-test; the frame and its panels.
#include "editor/EditorScreen.h"

#include "base/Console.h"
#include "base/TextPanel.h"
#include "editor/EditorSession.h"
#include "editor/LevelBuild.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "render/Passes.h"
#include "render/View.h"
#include "screens/ActorDraws.h"
#include "screens/FrameParts.h"
#include "screens/LiveGame.h"
#include "screens/ViewCamera.h"
#include "world/Location.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs the level editor tick by tick and frame by frame: EditorTick lets keys and pointer change
// editorSession.doc, and EditorRender draws the level, grid, markers and panels. Both go through
// FollowDocument, which keeps the location held in view in step with the document's revision. It
// builds an unlit location first and starts a worker thread that bakes the light; the baked bytes
// come back under view.lock and are turned into a location on the calling thread. While a
// play-test runs, both functions serve the play instead. ReleaseEditorScreen joins the worker
// before it drops what is shown.
EditorScreenCounts editorScreenCounts;

namespace {

// Virtual-key codes of the keys the editor takes.
enum EditorKey : int {
    KEY_ESCAPE = 0x1B, KEY_SHIFT = 0x10, KEY_CONTROL = 0x11, KEY_DELETE = 0x2E,
    KEY_PAGE_UP = 0x21, KEY_PAGE_DOWN = 0x22, KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28, KEY_F1 = 0x70, KEY_F5 = 0x74,
};

constexpr int kAutosaveTicks = 30 * 50;  // 30 s of 50 ticks
constexpr float kFlySpeed = 6.0f;        // units a tick; four times with Shift
constexpr float kGridReach = 640.0f;     // the grid drawn this far round the point below the eye

// State kept between ticks and frames. Of these fields the worker writes only baked and
// bakedReady, under lock, and the atomic baking; the rest belongs to the thread that ticks and
// draws and is used without the lock.
struct EditorView {
    std::unique_ptr<Location> shown;   // the level as drawn
    uint64_t shownRevision = UINT64_MAX;
    uint8_t shownBaked = 0;
    uint64_t shownDocument = 0;        // which open of a document it shows (a new open redraws)
    // The bake in the background: the revision it bakes, its result when done.
    std::thread worker;
    std::mutex lock;
    std::atomic<bool> baking{false};
    // Written in StartBake after the old worker is joined and before the new one starts, so it
    // needs no lock.
    uint64_t bakingRevision = 0;
    std::vector<uint8_t> baked;
    uint8_t bakedReady = 0;
    // The pointer and the play.
    uint8_t leftWasDown = 0;
    float pressX = 0, pressY = 0;
    Camera editCamera;                 // where the editor's eye was when the play began
    float editFieldOfView = 0;         // and its field of view
    int ticksSinceAutosave = 0;
    uint8_t help = 0;
    uint8_t escapeOnce = 0;            // Escape was pressed once with unsaved changes
    std::string status;                // the last fault shown
    // A std::thread destroyed while still joinable ends the program through std::terminate, so the
    // worker is joined before the members go.
    ~EditorView() { JoinWorkerOf(this); }
    static void JoinWorkerOf(EditorView* v) {
        if (v->worker.joinable()) {
            v->worker.join();
        }
    }
};

EditorView view;

// ---- the shown location and its background bake -----------------------------------------

std::unique_ptr<Location> ReadLocation(const std::vector<uint8_t>& bytes) {
    auto location = std::make_unique<Location>();
    if (bytes.empty() || location->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        return nullptr;
    }
    location->lightmaps.Build(*location, true);
    // Uploading needs the GL context, so this function belongs on the thread that draws; the
    // worker stops at the bytes.
    location->lightmaps.Upload();
    return location;
}

void JoinWorker() {
    EditorView::JoinWorkerOf(&view);
}

// Joins the previous worker first, because assigning to a std::thread that is still joinable would
// end the program. The worker gets its own copy of the JSON root, so the document can go on being
// edited while the bake runs.
void StartBake(const LevelDocument& doc) {
    JoinWorker();
    LevelDocument copy;
    copy.root = doc.root;
    view.bakingRevision = doc.revision;
    // Set before the thread starts, so that a FollowDocument soon after this one does not start a
    // second bake.
    view.baking = true;
    view.worker = std::thread([copy = std::move(copy)]() {
        std::string error;
        std::vector<uint8_t> bytes = BuildLevelFile(copy, true, &error);
        {
            std::lock_guard<std::mutex> hold(view.lock);
            view.baked = std::move(bytes);
            view.bakedReady = 1;
        }
        // Cleared only after the result is in place, so that whoever sees the bake end, as
        // WaitForEditorRelight does, can count on the bytes being there.
        view.baking = false;
    });
}

// The shown location follows the document: at once unlit after an edit, then lit when the
// bake of that very revision comes in; a bake of an older revision is dropped.
void FollowDocument() {
    LevelDocument& doc = editorSession.doc;
    if (view.shownRevision != doc.revision || view.shown == nullptr) {
        std::string error;
        std::unique_ptr<Location> quick = ReadLocation(BuildLevelFile(doc, false, &error));
        if (quick != nullptr) {
            view.shown = std::move(quick);
        } else if (!error.empty() && view.status != error) {
            view.status = error;
            console.Printf("Editor: the level cannot be shown: %s", error.c_str());
        }
        // Recorded also when the build failed, so with an older level on view the same document is
        // not built again at every call. While nothing is on view, the null test above tries
        // again.
        view.shownRevision = doc.revision;
        view.shownBaked = 0;
    }
    bool ready = false;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> hold(view.lock);
        if (view.bakedReady != 0) {
            ready = true;
            bytes = std::move(view.baked);
            view.bakedReady = 0;
        }
    }
    if (ready) {
        // The result is handed over before the worker clears baking, so the join also makes sure
        // that baking is false by the test below.
        JoinWorker();
        // If the bake began at revision 7 and the document is now at 8, the bytes are dropped and
        // the test below starts a bake of 8.
        if (view.bakingRevision == doc.revision) {
            std::unique_ptr<Location> lit = ReadLocation(bytes);
            if (lit != nullptr) {
                view.shown = std::move(lit);
                view.shownBaked = 1;
            }
        }
    }
    if (view.shownBaked == 0 && !view.baking && !(ready && view.bakingRevision == doc.revision)) {
        StartBake(doc);
    }
}

// ---- the keys and the pointer --------------------------------------------------------------

bool Took(int key) {
    // Clearing the flag makes one press act once, even when later ticks or checks look at the same
    // key. Held leaves the state alone and suits keys that act for as long as they are down.
    if (inputState.pressed[key] != 0) {
        inputState.pressed[key] = 0;
        return true;
    }
    return false;
}

bool Held(int key) {
    return inputState.keys[key] != 0;
}

// std::round takes halves away from zero: on a grid of 16, 23 goes to 16, 24 to 32 and -24 to -32.
// The grid is a divisor here, so it must not be 0.
float Snap(float v) {
    const float g = static_cast<float>(editorSession.grid);
    return std::round(v / g) * g;
}

Vec3 SnappedPointer() {
    return Vec3{Snap(inputState.mouse3D[0]), Snap(inputState.mouse3D[1]), Snap(inputState.mouse3D[2])};
}

void FlyCamera() {
    const float speed = kFlySpeed * (Held(KEY_SHIFT) ? 4.0f : 1.0f);
    if (Held(KEY_CONTROL)) {
        return;  // Ctrl+S and the like are commands, not flight
    }
    camera.MoveForward(((Held('W') ? 1.0f : 0.0f) - (Held('S') ? 1.0f : 0.0f)) * speed);
    camera.MoveSideways(((Held('D') ? 1.0f : 0.0f) - (Held('A') ? 1.0f : 0.0f)) * speed);
    camera.MoveDown(((Held('Q') ? 1.0f : 0.0f) - (Held('E') ? 1.0f : 0.0f)) * speed);
}

// The item under the pointer: the entity nearest the point within 24 units, else the smallest
// box holding it.
void PickUnderPointer(bool add) {
    LevelDocument& doc = editorSession.doc;
    const Vec3 p{inputState.mouse3D[0], inputState.mouse3D[1], inputState.mouse3D[2]};
    int bestEntity = -1;
    // Starting at the limit makes the one comparison below both a reach test and a search for the
    // nearest; an entity exactly 24 away is not picked.
    float bestDistance = 24.0f;
    for (size_t i = 0; i < doc.Entities().size(); ++i) {
        const Vec3 e = JsonPoint(doc.Entities()[i].value("position", LevelJson::array({0, 0, 0})));
        const float d = std::sqrt((e.x - p.x) * (e.x - p.x) + (e.y - p.y) * (e.y - p.y) + (e.z - p.z) * (e.z - p.z));
        if (d < bestDistance) {
            bestDistance = d;
            bestEntity = static_cast<int>(i);
        }
    }
    int bestObject = -1;
    float bestVolume = 0;
    // The test of bestEntity in the loop condition lets an entity win over the box around it, as
    // no box is then examined.
    for (size_t i = 0; i < doc.Objects().size() && bestEntity < 0; ++i) {
        Vec3 lo, hi;
        // One unit of slack on each side, so that a point lying on a face still counts as inside
        // despite rounding.
        if (!BoxOf(doc.Objects()[i], &lo, &hi) || p.x < lo.x - 1 || p.x > hi.x + 1 || p.y < lo.y - 1 ||
            p.y > hi.y + 1 || p.z < lo.z - 1 || p.z > hi.z + 1) {
            continue;
        }
        const float volume = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
        // The smallest box wins so that a small block inside a large one can still be reached. Of
        // two equal volumes the earlier object is kept.
        if (bestObject < 0 || volume < bestVolume) {
            bestObject = static_cast<int>(i);
            bestVolume = volume;
        }
    }
    if (!add) {
        doc.selection = {};
    }
    if (bestEntity >= 0) {
        doc.selection.entities.push_back(bestEntity);
    } else if (bestObject >= 0) {
        doc.selection.objects.push_back(bestObject);
    }
}

void TakePointer() {
    const uint8_t down = (inputState.buttonsDown & 1) != 0 ? 1 : 0;
    // Only the change from up to down records the position, so holding the button does not move
    // the starting point.
    if (down != 0 && view.leftWasDown == 0) {
        view.pressX = inputState.mouse2D[0];
        view.pressY = inputState.mouse2D[1];
    } else if (down == 0 && view.leftWasDown != 0) {
        // A click, not a drag of the camera.
        if (std::fabs(inputState.mouse2D[0] - view.pressX) < 3 && std::fabs(inputState.mouse2D[1] - view.pressY) < 3) {
            // Both axes must have moved less than 3: pressed at 400, a release at 402 is a click
            // and at 403 a drag.
            PickUnderPointer(Held(KEY_SHIFT));
        }
    }
    view.leftWasDown = down;
}

// The ground below the eye: the top of the highest box under it, lower than the eye.
bool GroundBelowCamera(Vec3* out) {
    bool found = false;
    float best = 0;
    for (const LevelJson& o : editorSession.doc.Objects()) {
        Vec3 lo, hi;
        if (BoxOf(o, &lo, &hi) && camera.position.x >= lo.x && camera.position.x <= hi.x &&
            camera.position.z >= lo.z && camera.position.z <= hi.z && hi.y <= camera.position.y &&
            (!found || hi.y > best)) {
            best = hi.y;
            found = true;
        }
    }
    *out = Vec3{camera.position.x, best, camera.position.z};
    // The point is filled in even when nothing was found, with a height of 0, so callers must go
    // by the return value.
    return found;
}

void StartPlay(bool fromHere) {
    view.editCamera = camera;
    view.editFieldOfView = viewState.fieldOfView;
    Vec3 from;
    if (fromHere && !GroundBelowCamera(&from)) {
        console.Print("Editor: there is no ground below the camera to play from");
        return;
    }
    if (EditPlayTest(fromHere ? &from : nullptr) && editorSession.play.state != nullptr) {
        // The play has a level of its own, apart from view.shown, whose lightmaps must be uploaded
        // before it is drawn.
        editorSession.play.state->level->lightmaps.Upload();
        viewCamera.Reset();
    }
}

void StopPlay() {
    EditStopPlayTest();
    camera = view.editCamera;
    viewState.fieldOfView = view.editFieldOfView;
}

// One quarter of the keys: the selection moved or (Shift) its faces pushed, a grid step.
void MoveKeys() {
    const float g = static_cast<float>(editorSession.grid);
    const struct {
        int key;
        Vec3 d;
        int face;
    } moves[] = {
        {KEY_LEFT, {-g, 0, 0}, 0}, {KEY_RIGHT, {g, 0, 0}, 1}, {KEY_PAGE_DOWN, {0, -g, 0}, 2},
        {KEY_PAGE_UP, {0, g, 0}, 3}, {KEY_DOWN, {0, 0, -g}, 4}, {KEY_UP, {0, 0, g}, 5},
    };
    for (const auto& m : moves) {
        if (!Took(m.key)) {
            continue;
        }
        editorSession.doc.ClampSelection();
        if (Held(KEY_SHIFT)) {
            // Even faces are the low sides and get a negative step, odd ones the high sides and
            // get a positive one: on a grid of 16, Shift+Left passes face 0 with -16 and
            // Shift+Right face 1 with 16. The numbers follow the face order of EDIT_RESIZE.
            EditApply(ResizeSelection(editorSession.doc, m.face, (m.face % 2) == 1 ? g : -g));
        } else {
            EditApply(MoveSelection(editorSession.doc, m.d));
        }
    }
}

// The entity palette on 1 to 8, placed at the point under the pointer: 7 is the next route
// point of the selected enemy, 8 an emitter of sparkles.
void PlaceKeys() {
    static const char* const kPalette[] = {"player", "key",   "exit",  "enemy_bat",
                                           "spike",  "light", "route", "particle_sparkles"};
    for (int i = 0; i < 8; ++i) {
        if (!Took('1' + i)) {
            continue;
        }
        const Vec3 at = SnappedPointer();
        if (i == 5) {
            // The light hangs 96 units above the snapped point; the other items sit on the point
            // and take the camera's yaw.
            EditApply(AddLight(editorSession.doc, Vec3{at.x, at.y + 96, at.z}, {1.0f, 0.9f, 0.8f}, 500, false));
        } else {
            EditApply(AddEntity(editorSession.doc, kPalette[i], at, camera.rotation.y));
        }
    }
}

void CycleKind() {
    editorSession.doc.ClampSelection();
    if (editorSession.doc.selection.objects.empty()) {
        return;
    }
    // The present kind is told from the name of the first selected object, which is compared with
    // the stems as a prefix. A name that fits no stem leaves next at 0, and the last kind wraps
    // round to 0 as well.
    const std::string name =
        editorSession.doc.Objects()[static_cast<size_t>(editorSession.doc.selection.objects[0])].value("name", "");
    int next = 0;
    for (int k = 0; k < kObjectKindCount; ++k) {
        if (name.rfind(kObjectKinds[k].stem, 0) == 0) {
            next = (k + 1) % kObjectKindCount;
        }
    }
    EditApply(SetSelectionKind(editorSession.doc, kObjectKinds[next].kind));
}

// The texture picker: the level's own textures, then the shipped sets, in turn.
void CycleTexture() {
    LevelDocument& doc = editorSession.doc;
    doc.ClampSelection();
    if (doc.selection.objects.empty()) {
        return;
    }
    std::vector<std::string> textures;
    auto addTexture = [&](const std::string& t) {
        if (!t.empty() && std::find(textures.begin(), textures.end(), t) == textures.end()) {
            textures.push_back(t);
        }
    };
    for (const LevelJson& o : doc.Objects()) {
        addTexture(o.value("texture", ""));
    }
    for (int k = 0; k < kObjectKindCount; ++k) {
        addTexture(kObjectKinds[k].texture);
    }
    for (const char* t : {"textures\\world2\\rock.tga", "textures\\world2\\brick.tga", "textures\\world2\\earth.tga",
                          "textures\\world3\\slate.tga", "textures\\world3\\marble.tga", "textures\\world3\\snow.tga"}) {
        addTexture(t);
    }
    const std::string current = doc.Objects()[static_cast<size_t>(doc.selection.objects[0])].value("texture", "");
    size_t at = 0;
    for (size_t i = 0; i < textures.size(); ++i) {
        // With three textures the last one, index 2, goes to (2 + 1) % 3 = 0. An object without a
        // texture matches nothing and gets the first.
        at = textures[i] == current ? (i + 1) % textures.size() : at;
    }
    EditApply(SetSelectionField(doc, "texture", textures[at]));
}

void EditKeys() {
    const bool control = Held(KEY_CONTROL);
    const bool shift = Held(KEY_SHIFT);
    if (Took(KEY_F1)) {
        view.help = view.help != 0 ? 0 : 1;
    }
    if (Took(KEY_F5)) {
        StartPlay(shift);
        return;
    }
    if (Took(KEY_ESCAPE)) {
        // With nothing unsaved, or at the second Escape, the editor closes and drops the changes.
        // The first Escape with changes only sets escapeOnce, which a Ctrl+S clears again.
        if (!editorSession.doc.Unsaved() || view.escapeOnce != 0) {
            CloseEditor(true);
            return;
        }
        view.escapeOnce = 1;
        console.Print("Editor: unsaved changes: Ctrl+S saves them, Escape again leaves without them");
    }
    if (control) {
        if (Took('Z')) {
            EditUndo();
        }
        if (Took('Y')) {
            EditRedo();
        }
        if (Took('S')) {
            EditSave(nullptr);
            view.escapeOnce = 0;
        }
        if (Took('C')) {
            EditCopy();
        }
        if (Took('V')) {
            const float g = static_cast<float>(editorSession.grid);
            EditApply(PasteItems(editorSession.doc, editorSession.clipObjects, editorSession.clipEntities, {g, 0, g}));
        }
        if (Took('D')) {
            EditApply(DuplicateSelection(editorSession.doc, {static_cast<float>(editorSession.grid), 0, 0}));
        }
        // Returning here keeps the Ctrl combinations apart from the plain keys: Y is redo with
        // Ctrl and the next texture without.
        return;
    }
    if (Took(KEY_DELETE)) {
        editorSession.doc.ClampSelection();
        EditApply(DeleteSelection(editorSession.doc));
    }
    if (Took('B')) {
        const Vec3 at = SnappedPointer();
        const float g = static_cast<float>(editorSession.grid);
        // On a grid of 16 the new box is 32 by 8 by 32, with its low corner at the snapped
        // pointer.
        EditApply(AddBox(editorSession.doc, at, Vec3{at.x + g * 2, at.y + g / 2, at.z + g * 2}));
    }
    if (Took('R')) {
        editorSession.doc.ClampSelection();
        EditApply(RotateSelection(editorSession.doc, 1));
    }
    if (Took('G')) {
        // The loop stops one short of the end, so the last size finds no successor and next stays
        // at the first.
        int next = kGridSizes[0];
        for (size_t i = 0; i + 1 < sizeof kGridSizes / sizeof kGridSizes[0]; ++i) {
            next = kGridSizes[i] == editorSession.grid ? kGridSizes[i + 1] : next;
        }
        editorSession.grid = next;
    }
    if (Took('T')) {
        CycleKind();
    }
    if (Took('Y')) {
        CycleTexture();
    }
    MoveKeys();
    PlaceKeys();
}

void PlayKeys() {
    if (Took(KEY_ESCAPE)) {
        StopPlay();
        return;
    }
    TickInput input = LiveTickInput();
    PlayTestTick(editorSession.play, input);
    ClearTakenKeys(*editorSession.play.state, true);
    GameState& g = *editorSession.play.state;
    camera = viewCamera.Place(g);
    // A field of view of 0 leaves the one already in viewState, so the view keeps a usable angle.
    if (g.fieldOfView > 0.0f) {
        viewState.fieldOfView = g.fieldOfView;
    }
    // Done last because StopPlay puts the editor's eye back; any earlier, the play's camera would
    // be written over it. The reference g must not be used after this.
    if (editorSession.play.end != PLAYTEST_RUNNING) {
        StopPlay();
    }
}

// ---- the frame and its panels --------------------------------------------------------------

void DrawGrid() {
    const float g = static_cast<float>(editorSession.grid);
    float y = 0;
    editorSession.doc.ClampSelection();
    if (!editorSession.doc.selection.objects.empty()) {
        Vec3 lo, hi;
        if (BoxOf(editorSession.doc.Objects()[static_cast<size_t>(editorSession.doc.selection.objects[0])], &lo, &hi)) {
            // The grid lies at the foot of the first selected box, to show where it stands among
            // the lines; without one it stays at height 0.
            y = lo.y;
        }
    }
    // Rounded to the grid so that the lines stay on the multiples Snap uses instead of sliding
    // along with the eye.
    const float cx = std::round(camera.position.x / g) * g;
    const float cz = std::round(camera.position.z / g) * g;
    const float reach = std::round(kGridReach / g) * g;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.6f, 0.8f, 1.0f, 0.25f);
    glBegin(GL_LINES);
    // A grid of 64 goes from -640 to 640 in 21 positions and draws 42 lines; a grid of 4 draws
    // 642.
    for (float d = -reach; d <= reach; d += g) {
        glVertex3f(cx + d, y + 0.2f, cz - reach);
        glVertex3f(cx + d, y + 0.2f, cz + reach);
        glVertex3f(cx - reach, y + 0.2f, cz + d);
        glVertex3f(cx + reach, y + 0.2f, cz + d);
    }
    glEnd();
    glDisable(GL_BLEND);
}

void EntityColour(const std::string& name) {
    if (name == "player") {
        glColor3f(0.2f, 1.0f, 0.2f);
    } else if (name.rfind("key", 0) == 0) {
        glColor3f(1.0f, 0.85f, 0.1f);
    } else if (name.rfind("exit", 0) == 0) {
        glColor3f(0.3f, 0.6f, 1.0f);
    } else if (name.rfind("enemy", 0) == 0 || name.rfind("spike", 0) == 0) {
        glColor3f(1.0f, 0.2f, 0.2f);
    } else if (name.rfind("light", 0) == 0) {
        glColor3f(1.0f, 1.0f, 0.8f);
    } else {
        glColor3f(0.8f, 0.5f, 1.0f);
    }
}

void DrawMarkersAndSelection() {
    LevelDocument& doc = editorSession.doc;
    // The indexes below go straight into the lists. SelectionLines, called later in the same
    // frame, does not clamp and relies on this too.
    doc.ClampSelection();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    for (size_t i = 0; i < doc.Entities().size(); ++i) {
        const Vec3 p = JsonPoint(doc.Entities()[i].value("position", LevelJson::array({0, 0, 0})));
        EntityColour(doc.Entities()[i].value("name", ""));
        DrawBoxEdges(Vec3{p.x - 8, p.y, p.z - 8}, Vec3{p.x + 8, p.y + 16, p.z + 8});
    }
    glColor3f(1.0f, 1.0f, 0.0f);
    for (int i : doc.selection.objects) {
        Vec3 lo, hi;
        if (BoxOf(doc.Objects()[static_cast<size_t>(i)], &lo, &hi)) {
            DrawBoxEdges(Vec3{lo.x - 0.5f, lo.y - 0.5f, lo.z - 0.5f}, Vec3{hi.x + 0.5f, hi.y + 0.5f, hi.z + 0.5f});
        }
    }
    for (int i : doc.selection.entities) {
        const Vec3 p = JsonPoint(doc.Entities()[static_cast<size_t>(i)].value("position", LevelJson::array({0, 0, 0})));
        DrawBoxEdges(Vec3{p.x - 11, p.y - 3, p.z - 11}, Vec3{p.x + 11, p.y + 19, p.z + 11});
    }
    glLineWidth(1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
}

void DrawShade(float x, float y, float w, float h) {
    // Blending stays on when this returns, for the text drawn over the shade; DrawPanels and
    // RenderPlayTest turn it off at their end.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
    DrawBox(x, y, w, h);
}

void DrawLines(const std::vector<std::string>& lines, float x, float y, float size, float r, float gr, float b) {
    TextPanel panel;
    float ty = 0;
    for (const std::string& line : lines) {
        panel.AddLabel(line.c_str(), 0, ty, 0, size, 1, TEXT_ALIGN_LEFT);
        // Text of size 12 lies 15 apart. The fifteen help lines at size 15 take 15 x 18 = 270
        // units, which fits the 330 of their shade.
        ty += size + 3;
    }
    panel.Build();
    glColor4f(r, gr, b, 1.0f);
    DrawPanelAt(&panel, "gui_font.tga", x, y);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::vector<std::string> SelectionLines() {
    LevelDocument& doc = editorSession.doc;
    std::vector<std::string> lines;
    lines.push_back(Format("SELECTION  %zu objects  %zu entities", doc.selection.objects.size(),
                           doc.selection.entities.size()));
    // Only the first selected object is described, and an entity's details appear only while no
    // object is selected.
    if (!doc.selection.objects.empty()) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(doc.selection.objects[0])];
        lines.push_back(o.value("name", "") + "  " + o.value("shape", ""));
        Vec3 lo, hi;
        if (BoxOf(o, &lo, &hi)) {
            lines.push_back(Format("at %g %g %g  size %g x %g x %g", lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y,
                                   hi.z - lo.z));
        }
        std::string flags = "flags:";
        for (const LevelJson& f : o.value("flags", LevelJson::array())) {
            flags += " " + f.get<std::string>();
        }
        lines.push_back(flags);
        lines.push_back(o.value("texture", ""));
    } else if (!doc.selection.entities.empty()) {
        const LevelJson& e = doc.Entities()[static_cast<size_t>(doc.selection.entities[0])];
        const Vec3 p = JsonPoint(e.value("position", LevelJson::array({0, 0, 0})));
        lines.push_back(e.value("name", "") + Format("  at %g %g %g", p.x, p.y, p.z));
        if (e.contains("dist")) {
            lines.push_back("light reach " + e["dist"].dump() + "  colour " + e.value("color", LevelJson()).dump());
        }
    }
    return lines;
}

const char* const kHelpLines[] = {
    "EDITOR KEYS",
    "W S A D  fly   Q E  down, up   Shift  faster",
    "right drag  look   left drag  move   middle drag  rise",
    "click  select   Shift+click  add to the selection",
    "arrows, PgUp, PgDn  move the selection one grid step",
    "Shift + those  push the face that way (resize)",
    "B  box at the pointer   Delete  delete   R  turn 90",
    "T  kind   Y  texture   G  grid 4-64",
    "1 player  2 key  3 door  4 bat  5 spikes  6 light",
    "7 route point of the selected enemy  8 sparkles",
    "Ctrl+Z undo  Ctrl+Y redo  Ctrl+C copy  Ctrl+V paste",
    "Ctrl+D duplicate   Ctrl+S save",
    "F5 play-test   Shift+F5 from below the camera",
    "Escape  back from a play-test, or leave the editor",
    "F1  this help   console: EDIT_... commands, HELP",
};

void DrawPanels() {
    Begin2D();
    glDisable(GL_DEPTH_TEST);
    LevelDocument& doc = editorSession.doc;
    DrawShade(0, 0, 800, 22);
    DrawLines({Format("EDITOR  %s%s   grid %d   light: %s   undo %zu", editorSession.name.c_str(),
                      doc.Unsaved() ? " (unsaved)" : "", editorSession.grid, EditorRelightState(), doc.undo.size())},
              6, 4, 14, 1, 1, 1);
    const std::vector<std::string> selection = SelectionLines();
    DrawShade(0, 470, 400, 130);
    DrawLines(selection, 6, 476, 12, 0.9f, 0.95f, 1.0f);
    // The level is checked anew in each frame, so the panel follows edits without EDIT_CHECK. The
    // heading is chosen before it is inserted, while an empty list still means no problems.
    std::vector<std::string> checks = CheckLevel(doc);
    checks.insert(checks.begin(), checks.empty() ? "CHECKS  no problems" : "CHECKS");
    DrawShade(560, 470, 240, 130);
    DrawLines(checks, 566, 476, 12, 1.0f, 0.8f, 0.5f);
    if (view.help != 0) {
        std::vector<std::string> help(std::begin(kHelpLines), std::end(kHelpLines));
        DrawShade(40, 60, 720, 330);
        DrawLines(help, 56, 72, 15, 1, 1, 1);
    } else {
        DrawLines({"F1 help"}, 720, 30, 12, 0.8f, 0.8f, 0.8f);
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void RenderPlayTest() {
    GameState& g = *editorSession.play.state;
    SetupCameraView();
    DrawActorTable(g.actors, g.level);
    DrawLocationPass(g.level);
    Begin2D();
    glDisable(GL_DEPTH_TEST);
    DrawShade(0, 0, 800, 22);
    DrawLines({Format("PLAY-TEST %s   air %.0f   lives %d   score %u   Esc: editor",
                      editorSession.play.fromStart != 0 ? "from start" : "from here", static_cast<double>(g.air),
                      g.lives, g.score)},
              6, 4, 14, 1, 1, 0.6f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void EditorTick() {
    if (editorSession.open == 0) {
        return;
    }
    ++editorScreenCounts.ticks;
    if (editorSession.playing != 0 && editorSession.play.state != nullptr) {
        // With the console open, typed letters must not act as game keys. The play-test also
        // stands still, since its tick is run from PlayKeys.
        if (console.open == 0) {
            PlayKeys();
        }
        return;
    }
    FollowDocument();
    if (console.open == 0) {
        FlyCamera();
        TakePointer();
        EditKeys();
    }
    // Ticks of a play-test return above and are not counted, so this is 30 s of editing, 1500
    // ticks.
    if (++view.ticksSinceAutosave >= kAutosaveTicks) {
        view.ticksSinceAutosave = 0;
        EditAutosave();
    }
}

void EditorRender() {
    ++editorScreenCounts.frames;
    if (editorSession.playing != 0 && editorSession.play.state != nullptr) {
        RenderPlayTest();
        DrawOverlays();
        return;
    }
    // Called here as well as in the tick, because the tick handles the keys after its own call:
    // this way an edit shows in the next frame.
    FollowDocument();
    SetupCameraView();
    if (view.shown != nullptr) {
        DrawLocationPass(view.shown.get());
    }
    DrawGrid();
    DrawMarkersAndSelection();
    DrawPanels();
    DrawOverlays();
}

const char* EditorRelightState() {
    if (view.shownBaked != 0) {
        return "baked";
    }
    return view.baking ? "baking" : "not lit";
}

bool WaitForEditorRelight(uint32_t milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // This only waits for the worker; the new light appears when FollowDocument next takes the
    // result. With no bake running it returns true at once.
    while (view.baking && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !view.baking;
}

void ReloadEditorLightmaps() {
    Location* locations[] = {view.shown.get(),
                             editorSession.play.state != nullptr ? editorSession.play.state->level : nullptr};
    for (Location* location : locations) {
        if (location != nullptr) {
            // The textures of the old GL context are gone with it, so their names are forgotten
            // first and Upload then makes new ones.
            location->lightmaps.ForgetTextures();
            location->lightmaps.Upload();
        }
    }
}

void ReleaseEditorScreen() {
    // The worker writes to view.baked, so it must have ended before the fields are cleared; after
    // the join they need no lock.
    JoinWorker();
    view.shown.reset();
    view.shownRevision = UINT64_MAX;
    view.shownBaked = 0;
    view.bakedReady = 0;
    view.baked.clear();
}
