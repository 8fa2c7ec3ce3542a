// Batched drawing of textured quads into the OpenGL back buffer.
//
// Texture surfaces queue their screen blits here instead of drawing each one
// at once: one draw call per run of quads that share a texture, vertices in
// one interleaved array, the blend and texture state set once per flush.
// Mesa's software renderer pays dearly for every state change between small
// draws, so this keeps the cost of a frame proportional to its quads.
//
// The queue is drawn (flushed) by the screen surface's Flip and by anything
// that changes or reads textures or the back buffer in between: texture
// uploads and deletions in the texture module call OpenGL_FlushSpriteBatch,
// as must any other code that draws with OpenGL directly or reads pixels.
// Its storage is kept from frame to frame, so queuing allocates nothing once
// the largest frame has been seen.
//
// Main thread only, with the OpenGL context current.
#ifndef KEST_BACKENDS_OPENGL_SURFACES_SPRITEBATCH_H
#define KEST_BACKENDS_OPENGL_SURFACES_SPRITEBATCH_H

#include <cstddef>
#include <vector>

namespace kest {

class COpenGLSpriteBatch
{
public:
    struct CVertex
    {
        float x, y;
        float s, t;
        float r, g, b, a;
    };

    // Corners as the triangle strip P1, P2, P3, P4 of one quad; (s0, t0) is
    // the texture coordinate of P1, (s1, t1) that of P4. An opaque quad (its
    // every texel and its colour of alpha 1) is drawn without blending, which
    // gives the same pixels at less cost under a software renderer.
    void AddQuad(unsigned int texture, const float (&corners)[8], float s0, float t0, float s1, float t1,
                 const float (&color)[4], bool opaque = false);
    // Draws what is queued and leaves blending, texturing and the vertex
    // arrays disabled, as other OpenGL code expects.
    void Flush();

    // Drops what is queued without drawing it.
    void Discard();

    bool IsEmpty() const { return myRuns.empty(); }
    std::size_t GetQueuedQuads() const { return myVertices.size() / 6; }

    // Figures of the last flush that drew something.
    struct CStats
    {
        int quads = 0;
        int drawCalls = 0;
        int textureBinds = 0;
    };
    const CStats& GetLastStats() const { return myLastStats; }

private:
    struct CRun
    {
        unsigned int texture;
        int first;
        int count;
        bool opaque;
    };

    std::vector<CVertex> myVertices;
    std::vector<CRun> myRuns;
    CStats myLastStats;
};

COpenGLSpriteBatch& OpenGL_GetSpriteBatch();
// Draws the queued quads now (nothing when the queue is empty).
void OpenGL_FlushSpriteBatch();

} // namespace kest

#endif
