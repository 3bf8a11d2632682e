#pragma once

#include <QByteArray>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/view/GlyphCache.h"

// Renders glyph images on a thread of its own, so that a glyph FreeType takes seconds
// over (it cannot be stopped inside one) never holds the interface thread. The thread
// opens faces from their files in a face cache of its own: FreeType faces are not shared
// between threads. Requests are served in order; a face one of whose glyphs took longer
// than the slow limit is skipped from then on, and its requests come back as slow.
class GlyphRenderer
{
public:
    struct Request
    {
        GlyphCache::Key key; // the image's key in the view's glyph cache
        QByteArray file;
        int index = 0;
        qreal pixels = 0;           // the em in device pixels
        qreal devicePixelRatio = 1; // device pixels per logical unit
    };
    enum class Outcome { Drawn, Failed, Slow };
    struct Result
    {
        GlyphCache::Key key;
        Outcome outcome = Outcome::Failed;
        GlyphCache::Image image; // when drawn
    };

    // ready is called on the renderer's thread when results wait to be taken and none
    // did before.
    explicit GlyphRenderer(std::function<void()> ready, qint64 slowGlyphNs);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer &) = delete;
    GlyphRenderer &operator=(const GlyphRenderer &) = delete;

    void submit(std::vector<Request> requests);
    // Blocks until every request submitted is done or the clock passes deadlineNs
    // (CLOCK_MONOTONIC); true when none is left to do.
    bool waitUntil(qint64 deadlineNs);
    // The results done so far, in the order they were asked for.
    std::vector<Result> take();
    // Forgets the faces of the file (it changed): later requests open it afresh.
    void drop(const QByteArray &file);
    // Forgets every request, result, face and slow face; results of what was asked
    // before never come.
    void clear();
    void setSlowGlyphLimit(qint64 ns);
    // How many glyphs were handed to FreeType so far.
    qint64 rendered() const;

    static qint64 monotonicNs();

private:
    void run();

    std::function<void()> m_ready;
    mutable std::mutex m_mutex;
    std::condition_variable m_work; // a request, a drop or the end
    std::condition_variable m_done; // a result, or the queue emptied
    std::deque<Request> m_queue;
    std::vector<Result> m_results;
    std::vector<QByteArray> m_drops;
    bool m_busy = false; // a request is being rendered
    bool m_stop = false;
    bool m_clearFaces = false;
    quint64 m_generation = 0;
    qint64 m_slowGlyphNs;
    std::atomic<qint64> m_rendered = 0;
    std::thread m_thread; // last: it starts when everything it uses is there
};
