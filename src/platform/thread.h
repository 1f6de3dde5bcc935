#pragma once
// A worker thread in the toolkit's manner: created suspended or running, ended
// by a cooperative terminate flag that the body polls, and freed when its body
// returns.
//
// Ownership is shared: whoever started the thread keeps a std::shared_ptr, and
// the running body holds one more reference to its own object until Execute
// has returned. Dropping the outside reference therefore never frees an
// object that is still running, and nobody ever holds a pointer to a thread
// that has freed itself.

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

class TThread : public std::enable_shared_from_this<TThread> {
public:
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Makes the thread object; unless createSuspended, it starts at once.
    template <class T, class... Args>
    static std::shared_ptr<T> Create(bool createSuspended, Args&&... args)
    {
        std::shared_ptr<T> thread(new T(std::forward<Args>(args)...));
        if (!createSuspended)
            thread->Start();
        return thread;
    }

    // Runs Execute on a new operating-system thread. A second call does nothing.
    void Start();
    // Sets the terminate flag; the body sees it at its next test. Never waits.
    void Terminate() { m_terminated.store(true); }
    bool Terminated() const { return m_terminated.load(); }

    // With FreeOnTerminate the object is released by the thread itself when
    // Execute returns (once no one else holds it). Without it the owner may
    // WaitFor the end; the destructor waits too. Set it before Start.
    bool FreeOnTerminate = false;

    bool Started() const { return m_started.load(); }
    bool Finished() const { return m_finished.load(); }
    // Blocks until Execute has returned. Only for threads without
    // FreeOnTerminate, and never from the thread itself.
    void WaitFor();

    // Threads whose body has not returned yet, over the whole process.
    static int RunningCount() { return s_running.load(); }

protected:
    TThread() = default;
    virtual void Execute() = 0;

private:
    static void Body(std::shared_ptr<TThread> self);

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // joinable only without FreeOnTerminate
    static std::atomic<int> s_running;
};
