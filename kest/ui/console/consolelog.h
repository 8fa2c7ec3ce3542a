// The log as the console window shows it. CLogListenerForConsole is a log
// listener, present for the whole run (consolelogregistrar.cpp, an OBJECT
// library), that keeps every log line with its laid-out height and draws any
// vertical slice of the text on request (ILotsATextDrawer). CLotsATextSprite
// is the sprite that shows such a slice: it has its drawer paint into its
// image, checking for changes as a fake thread every 100 ms.
//
// Every line is kept, but only the lines in view (or asked for) are laid out
// with the font: the others count one line height each until they are
// shown, so that opening the console on a long log costs what is shown.
//
// Threads: any thread may log. Write only queues the text under a lock of
// its own; the main thread takes the queued lines in, measures and draws
// them (the font is main-thread only, and drawing never holds the lock, so a
// line logged while drawing cannot deadlock against a worker's).
#ifndef KEST_UI_CONSOLE_CONSOLELOG_H
#define KEST_UI_CONSOLE_CONSOLELOG_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/log/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace kest {

class CFont;
class IPixel;

class ILotsATextDrawer
{
public:
    virtual ~ILotsATextDrawer() {}
    virtual int GetTotalHeight() = 0;
    // Paints the slice (x, y, w, h) of the text into the surface (null: only
    // lays out); false when nothing changed since the last draw of the same
    // view and force is not set.
    virtual bool Draw(IPixel* target, int x, int y, int w, int h, bool force) = 0;
};

class CLogListenerForConsole : public ILogListener, public ILotsATextDrawer
{
public:
    struct SLine
    {
        int y;
        int height;
        std::string text;
        // Measured with the font at the layout width; else height is the
        // font's line height.
        bool laidOut = false;
    };

    CLogListenerForConsole();
    ~CLogListenerForConsole() override;

    // Any thread. Indent and unindent notices add no line.
    void Write(const std::string& text, int kind) override;
    // Not owned; null lays every line out at height 1.
    virtual void SetFont(CFont* font);

    int GetTotalHeight() override;
    bool Draw(IPixel* target, int x, int y, int w, int h, bool force) override;

    // Main thread; the lines taken in so far (queued ones first taken in).
    int GetLineCount();
    // Lays the line out first.
    SLine GetLine(int index);
    // How many times a line was laid out with the font, since construction.
    long long GetLinesLaidOut() const { return myLinesLaidOut; }
    int GetLayoutWidth() const { return myView.w; }
    bool IsDirty() const { return myDirty; }
    CFont* GetFont() const { return myFont; }

    // The one listener of the run, null before the registrar made it or when
    // no program linked it.
    static CLogListenerForConsole* GetInstance();
    static void SetInstance(CLogListenerForConsole* listener);

private:
    struct SView
    {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const SView& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };

    void TakeQueued();
    int Measure(const std::string& text);
    int Advance(int penY, int top) const;
    // The height of a line not laid out yet.
    int Estimate() const;
    // Forgets every layout (a new font or width); lays out nothing.
    void Relayout();
    // Lays the line out unless it is; the lines after it move with it.
    void LayOut(size_t index);
    // A line's height changed: new offsets from that line on, and a redraw
    // when it moves what the last view showed.
    void HeightChanged(size_t index, int height);
    void Reflow(size_t from);

    std::mutex myQueueLock;
    std::vector<std::string> myQueue;

    std::vector<SLine> myLines;
    int myTotalHeight;
    CFont* myFont;
    bool myDirty;
    SView myView;
    long long myLinesLaidOut;
};

class CLotsATextSprite : public CSprite, public CFakeThread
{
public:
    CLotsATextSprite(int width, int height);
    ~CLotsATextSprite() override;

    void SetSize(int w, int h) override;
    void Step() override;

    // Not owned.
    void SetDrawer(ILotsATextDrawer* drawer);
    ILotsATextDrawer* GetDrawer() const { return myDrawer; }
    // 0 shows the top of the text, 1 its end.
    void SetScroll(float fraction);
    float GetScroll() const { return myScroll; }

    // The slice of the text the sprite shows now.
    void GetView(int& x, int& y, int& w, int& h);

    // The colour the (white) glyphs are shown in, kept across a resize.
    void SetTextColor(const CColor<unsigned char>& color);

private:
    void DrawNow(bool force);
    void ApplyTextColor();

    ILotsATextDrawer* myDrawer;
    float myScroll;
    CColor<unsigned char> myTextColor;
};

} // namespace kest

#endif
