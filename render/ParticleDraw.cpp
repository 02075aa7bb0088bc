// The particle pass in immediate mode. Each quad is turned on the CPU by the same rotations
// the view undoes (yaw - 180 about y, pitch about -x, then the particle's roll about z), and
// consecutive quads with the same texture share one glBegin, so a full pool costs a few draw
// calls rather than one per particle with its own matrix.
#include "render/ParticleDraw.h"

#include "platform/Renderer.h"
#include "resources/TextureCache.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// The quad plane's axes in the world: right and up of a quad that faces the view.
struct FacingAxes {
    Vec3 right;
    Vec3 up;
};

FacingAxes AxesFacing(float yawDegrees, float pitchDegrees) {
    const float t = (yawDegrees - 180.0f) * kDegToRad;
    const float p = pitchDegrees * kDegToRad;
    FacingAxes a;
    a.right = {Cos(t), 0.0f, -Sin(t)};
    a.up = {-Sin(p) * Sin(t), Cos(p), -Sin(p) * Cos(t)};
    return a;
}

Vec3 Corner(const Vec3& at, const Vec3& x, const Vec3& y, float u, float v) {
    return {at.x + x.x * u + y.x * v, at.y + x.y * u + y.y * v, at.z + x.z * u + y.z * v};
}

void Vertex(const Vec3& p, float u, float v) {
    glTexCoord2f(u, v);
    glVertex3f(p.x, p.y, p.z);
}

// Two triangles: (w/2, -h/2), (w/2, h/2), (-w/2, h/2), then (-w/2, h/2), (-w/2, -h/2),
// (w/2, -h/2), in the quad's own rolled axes.
void EmitQuad(const ParticleDraw& d, const FacingAxes& axes) {
    const float roll = d.rotation * kDegToRad;
    const float c = Cos(roll);
    const float s = Sin(roll);
    const Vec3 x = {c * axes.right.x + s * axes.up.x, c * axes.right.y + s * axes.up.y,
                    c * axes.right.z + s * axes.up.z};
    const Vec3 y = {c * axes.up.x - s * axes.right.x, c * axes.up.y - s * axes.right.y,
                    c * axes.up.z - s * axes.right.z};
    const float w = d.width * 0.5f;
    const float h = d.height * 0.5f;
    const Vec3 rightBottom = Corner(d.position, x, y, w, -h);
    const Vec3 rightTop = Corner(d.position, x, y, w, h);
    const Vec3 leftTop = Corner(d.position, x, y, -w, h);
    const Vec3 leftBottom = Corner(d.position, x, y, -w, -h);
    glColor4f(d.colour[0], d.colour[1], d.colour[2], d.colour[3]);
    Vertex(rightBottom, d.u1, 0.0f);
    Vertex(rightTop, d.u1, 1.0f);
    Vertex(leftTop, d.u0, 1.0f);
    Vertex(leftTop, d.u0, 1.0f);
    Vertex(leftBottom, d.u0, 0.0f);
    Vertex(rightBottom, d.u1, 0.0f);
}

bool SameTexture(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

}  // namespace

void DrawParticlePass(const ParticleDraw* draws, int count) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    const FacingAxes axes = AxesFacing(renderer.view.yaw, renderer.view.pitch);
    const char* bound = nullptr;
    bool open = false;
    for (int i = count - 1; i >= 0; --i) {
        const ParticleDraw& d = draws[i];
        if (!open || !SameTexture(d.texture, bound)) {
            if (open) {
                glEnd();
            }
            textureCache.Bind(d.texture);
            bound = d.texture;
            glBegin(GL_TRIANGLES);
            open = true;
        }
        EmitQuad(d, axes);
    }
    if (open) {
        glEnd();
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
