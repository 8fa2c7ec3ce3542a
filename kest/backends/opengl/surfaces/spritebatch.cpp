#include "kest/backends/opengl/surfaces/spritebatch.h"

#include <GL/gl.h>

namespace kest {

void COpenGLSpriteBatch::AddQuad(unsigned int texture, const float (&corners)[8], float s0, float t0, float s1,
                                 float t1, const float (&color)[4], bool opaque)
{
    const CVertex p1 = {corners[0], corners[1], s0, t0, color[0], color[1], color[2], color[3]};
    const CVertex p2 = {corners[2], corners[3], s0, t1, color[0], color[1], color[2], color[3]};
    const CVertex p3 = {corners[4], corners[5], s1, t0, color[0], color[1], color[2], color[3]};
    const CVertex p4 = {corners[6], corners[7], s1, t1, color[0], color[1], color[2], color[3]};
    const int first = static_cast<int>(myVertices.size());
    // The strip's two triangles, in the strip's own vertex order.
    myVertices.push_back(p1);
    myVertices.push_back(p2);
    myVertices.push_back(p3);
    myVertices.push_back(p3);
    myVertices.push_back(p2);
    myVertices.push_back(p4);
    if (!myRuns.empty() && myRuns.back().texture == texture && myRuns.back().opaque == opaque) {
        myRuns.back().count += 6;
    } else {
        myRuns.push_back(CRun{texture, first, 6, opaque});
    }
}

void COpenGLSpriteBatch::Flush()
{
    if (myRuns.empty()) return;

    CStats stats;
    stats.quads = static_cast<int>(myVertices.size() / 6);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A blended texel of alpha 0 leaves the pixel as it was: the software
    // renderer then skips blending and writing it, most of a drawing's box.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = sizeof(CVertex);
    // Client arrays: a vertex buffer object measured no faster under Mesa.
    glVertexPointer(2, GL_FLOAT, stride, &myVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, stride, &myVertices[0].s);
    glColorPointer(4, GL_FLOAT, stride, &myVertices[0].r);

    unsigned int bound = 0;
    bool anyBound = false;
    bool blending = true;
    for (const CRun& run : myRuns) {
        if (run.opaque == blending) {
            blending = !run.opaque;
            if (blending) {
                glEnable(GL_BLEND);
                glEnable(GL_ALPHA_TEST);
            } else {
                glDisable(GL_BLEND);
                glDisable(GL_ALPHA_TEST);
            }
        }
        if (!anyBound || run.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            bound = run.texture;
            anyBound = true;
            ++stats.textureBinds;
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++stats.drawCalls;
    }

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    // The colour array leaves the current colour undefined.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // clear() keeps the capacity for the next frame.
    myVertices.clear();
    myRuns.clear();
    myLastStats = stats;
}

void COpenGLSpriteBatch::Discard()
{
    myVertices.clear();
    myRuns.clear();
}

COpenGLSpriteBatch& OpenGL_GetSpriteBatch()
{
    static COpenGLSpriteBatch batch;
    return batch;
}

void OpenGL_FlushSpriteBatch()
{
    OpenGL_GetSpriteBatch().Flush();
}

} // namespace kest
