#include "platform/thread.h"

std::atomic<int> TThread::s_running{0};

TThread::~TThread()
{
    if (!m_thread.joinable())
        return;
    // The last reference may be the body's own; a thread cannot join itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void TThread::Start()
{
    if (m_started.exchange(true))
        return;
    s_running.fetch_add(1);
    std::thread worker(&TThread::Body, shared_from_this());
    if (FreeOnTerminate)
        worker.detach();
    else
        m_thread = std::move(worker);
}

void TThread::WaitFor()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void TThread::Body(std::shared_ptr<TThread> self)
{
    // A body handles its own failures; one that still escapes ends this
    // thread, not the whole process.
    try {
        self->Execute();
    } catch (...) {
    }
    self->m_finished.store(true);
    // Dropping the body's reference may free the object right here; nothing
    // of it is touched afterwards.
    self.reset();
    s_running.fetch_sub(1);
}
