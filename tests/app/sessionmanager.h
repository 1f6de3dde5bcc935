#pragma once
// A session manager of the X desktop's session protocol (XSMP over ICE), as
// small as a test needs: it listens on the local transport only, takes one
// client, answers its registration with the first save that the protocol
// asks for, grants every interaction, and sends the saves, the cancelled
// shutdown and the end of the session (Die) that a desktop sends. It runs on
// the caller's thread, only inside pumpUntil().

#include <QString>

#include <functional>

// The libraries' own handle types, so that their macros stay out of here.
struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

class TestSessionManager {
public:
    // The save types and interaction styles of the protocol.
    enum SaveType { SaveGlobal = 0, SaveLocal = 1, SaveBoth = 2 };
    enum Interact { InteractNone = 0, InteractErrors = 1, InteractAny = 2 };

    TestSessionManager();
    ~TestSessionManager();
    TestSessionManager(const TestSessionManager&) = delete;
    TestSessionManager& operator=(const TestSessionManager&) = delete;

    // Empty when it could not listen; the reason is in error().
    QString address() const { return m_address; }
    QString error() const { return m_error; }

    // Runs the protocol until cond() holds or the time is up; returns cond().
    bool pumpUntil(const std::function<bool()>& cond, int timeoutMs);

    // Saves that the client reported done.
    int savesDone() const { return m_savesDone; }

    // Each is ignored without a registered client.
    void saveYourself(SaveType type, bool shutdown, Interact interact);
    void shutdownCancelled();
    void die();

private:
    void accept(int listenIndex);
    void process();
    void drop();

    struct Callbacks;

    int m_listenCount = 0;
    _IceListenObj** m_listenObjs = nullptr;
    _IceConn* m_iceConn = nullptr; // the one client's connection
    _SmsConn* m_client = nullptr;  // once it registered
    QString m_address;
    QString m_error;
    bool m_closed = false;   // the client has gone; no other is taken
    bool m_shutdown = false; // of the save asked for last
    int m_savesDone = 0;
};
