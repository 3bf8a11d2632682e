#include "platform/view/GlyphRenderer.h"

#include <chrono>
#include <ctime>

#include "platform/view/FaceCache.h"

namespace {

qint64 clockNs(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return 0;
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

GlyphRenderer::GlyphRenderer(std::function<void()> ready, qint64 slowGlyphNs)
    : m_ready(std::move(ready)), m_slowGlyphNs(slowGlyphNs), m_thread([this] { run(); })
{}

GlyphRenderer::~GlyphRenderer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

qint64 GlyphRenderer::monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

void GlyphRenderer::submit(std::vector<Request> requests)
{
    if (requests.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        for (Request &request : requests)
            m_queue.push_back(std::move(request));
    }
    m_work.notify_all();
}

bool GlyphRenderer::waitUntil(qint64 deadlineNs)
{
    std::unique_lock lock(m_mutex);
    while (!m_queue.empty() || m_busy) {
        const qint64 now = monotonicNs();
        if (now >= deadlineNs)
            return false;
        m_done.wait_for(lock, std::chrono::nanoseconds(deadlineNs - now));
    }
    return true;
}

std::vector<GlyphRenderer::Result> GlyphRenderer::take()
{
    const std::lock_guard lock(m_mutex);
    std::vector<Result> results;
    results.swap(m_results);
    return results;
}

void GlyphRenderer::drop(const QByteArray &file)
{
    {
        const std::lock_guard lock(m_mutex);
        m_drops.push_back(file);
    }
    m_work.notify_all();
}

void GlyphRenderer::clear()
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_results.clear();
        m_drops.clear();
        m_clearFaces = true;
        ++m_generation;
    }
    m_work.notify_all();
    m_done.notify_all();
}

void GlyphRenderer::setSlowGlyphLimit(qint64 ns)
{
    const std::lock_guard lock(m_mutex);
    m_slowGlyphNs = ns;
}

qint64 GlyphRenderer::rendered() const
{
    return m_rendered.load();
}

void GlyphRenderer::run()
{
    // Only this thread touches these.
    FaceCache faces(8);
    QSet<FaceCache::Key> slow;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] {
            return m_stop || m_clearFaces || !m_drops.empty() || !m_queue.empty();
        });
        if (m_stop)
            return;
        if (m_clearFaces || !m_drops.empty()) {
            const bool clearAll = m_clearFaces;
            std::vector<QByteArray> drops;
            drops.swap(m_drops);
            m_clearFaces = false;
            lock.unlock();
            if (clearAll) {
                faces.clear();
                slow.clear();
            }
            for (const QByteArray &file : drops) {
                faces.drop(file);
                for (auto it = slow.begin(); it != slow.end();)
                    it = it->file == file ? slow.erase(it) : std::next(it);
            }
            lock.lock();
            continue;
        }
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        const quint64 generation = m_generation;
        const qint64 slowNs = m_slowGlyphNs;
        m_busy = true;
        lock.unlock();

        Result result;
        result.key = request.key;
        const FaceCache::Key faceKey{request.file, request.index};
        if (slow.contains(faceKey)) {
            result.outcome = Outcome::Slow;
        } else if (FaceCache::Face *face = faces.open(request.file, request.index);
                   face && FaceCache::setSize(*face, request.pixels)) {
            ++m_rendered;
            GlyphBitmap bitmap;
            // This thread's own processor time: a loaded machine does not make a face slow.
            const qint64 start = clockNs(CLOCK_THREAD_CPUTIME_ID);
            const bool drawn = renderGlyph(face->ft, request.key.glyph, bitmap, face->strikeScale,
                                           request.key.colour);
            if (clockNs(CLOCK_THREAD_CPUTIME_ID) - start >= slowNs) {
                slow.insert(faceKey);
                result.outcome = Outcome::Slow;
            } else if (drawn) {
                result.image = GlyphCache::makeImage(
                    request.key, request.key.turned ? turnedGlyph(bitmap) : bitmap,
                    request.devicePixelRatio);
                result.outcome = bitmap.width > 0 && result.image.image.isNull() ? Outcome::Failed
                                                                                 : Outcome::Drawn;
            }
        }

        lock.lock();
        m_busy = false;
        bool first = false;
        if (generation == m_generation) {
            first = m_results.empty();
            m_results.push_back(std::move(result));
        }
        // Whoever waits, waits for all: woken once, not at every glyph.
        if (m_queue.empty())
            m_done.notify_all();
        if (first && m_ready) {
            lock.unlock();
            m_ready();
            lock.lock();
        }
    }
}
