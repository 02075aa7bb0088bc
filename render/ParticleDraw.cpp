// The particle pass in immediate mode: one pair of triangles per record.
#include "render/ParticleDraw.h"

#include "platform/Renderer.h"
#include "resources/TextureCache.h"

#include <GL/gl.h>

namespace {

void DrawQuad(const ParticleDraw& p) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textureCache.Bind(p.texture);
    glColor4f(p.colour[0], p.colour[1], p.colour[2], p.colour[3]);
    glPushMatrix();
    glTranslatef(p.position.x, p.position.y, p.position.z);
    // Undo the camera's turn so the quad faces the viewer, then roll it.
    glRotatef(renderer.view.yaw - 180.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(renderer.view.pitch, -1.0f, 0.0f, 0.0f);
    glRotatef(p.rotation, 0.0f, 0.0f, 1.0f);
    const float w = p.width * 0.5f;
    const float h = p.height * 0.5f;
    glBegin(GL_TRIANGLES);
    glTexCoord2f(p.u1, 0.0f);
    glVertex3f(w, -h, 0.0f);
    glTexCoord2f(p.u1, 1.0f);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(p.u0, 1.0f);
    glVertex3f(-w, h, 0.0f);
    glTexCoord2f(p.u0, 1.0f);
    glVertex3f(-w, h, 0.0f);
    glTexCoord2f(p.u0, 0.0f);
    glVertex3f(-w, -h, 0.0f);
    glTexCoord2f(p.u1, 0.0f);
    glVertex3f(w, -h, 0.0f);
    glEnd();
    glPopMatrix();
}

}  // namespace

void DrawParticlePass(const ParticleDraw* draws, int count) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    for (int i = count - 1; i >= 0; --i) {
        DrawQuad(draws[i]);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
