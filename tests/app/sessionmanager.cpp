/*
 * Runs a small XSMP session manager for tests. The constructor sets up SMlib with
 * Callbacks::newClient as the entry for each client, listens on every ICE transport, and publishes
 * only the local ones in m_address; library errors are printed to stderr instead of ending the
 * process. pumpUntil polls the listeners and the one connection, handing ready listeners to accept
 * and the connection to process. IceProcessMessages then calls the Callbacks with the manager as
 * their data. m_client is set on registration and cleared by drop or a closed connection, and
 * saveYourself, shutdownCancelled and die act only while it is set.
 */
#include "sessionmanager.h"

#include <QElapsedTimer>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Last: the libraries define Bool, Status, True and False as macros.
#include <X11/SM/SMlib.h>

// The class's enums equal the library's constants, so saveYourself passes type and interact to
// SmsSaveYourself unconverted.
static_assert(TestSessionManager::SaveGlobal == SmSaveGlobal
              && TestSessionManager::SaveLocal == SmSaveLocal
              && TestSessionManager::SaveBoth == SmSaveBoth);
static_assert(TestSessionManager::InteractNone == SmInteractStyleNone
              && TestSessionManager::InteractErrors == SmInteractStyleErrors
              && TestSessionManager::InteractAny == SmInteractStyleAny);

namespace {

// Only the transport prefix decides: a name starting with "local/" or "unix/" is local, and one on
// any other transport, such as tcp, is not.
bool IsLocal(const char* name)
{
    const QString text = QString::fromLocal8Bit(name);
    return text.startsWith(QLatin1String("local/")) || text.startsWith(QLatin1String("unix/"));
}

// Clients of this machine's local transport only, without cookies: the test's
// home has no ICE authority file.
Bool LocalHostsOnly(char* hostName)
{
    return IsLocal(hostName) ? True : False;
}

// The libraries' default handlers end the process on a broken connection;
// here the connection is dropped and the test goes on.
void IgnoreIoError(IceConn) {}

void ReportIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity,
                    IcePointer)
{
    std::fprintf(stderr, "test session manager: ICE error class %d, request %d, severity %d\n",
                 errorClass, minor, severity);
}

void ReportSmError(SmsConn, Bool, int minor, unsigned long, int errorClass, int severity,
                   SmPointer)
{
    std::fprintf(stderr, "test session manager: XSMP error class %d, request %d, severity %d\n",
                 errorClass, minor, severity);
}

} // namespace

// The protocol's requests from the client, with the manager as their data.
struct TestSessionManager::Callbacks {
    static TestSessionManager* self(SmPointer data)
    {
        return static_cast<TestSessionManager*>(data);
    }

    // Asks for every request this manager answers and gives each handler the same data pointer,
    // the manager passed to SmsInitialize; returning 1 accepts the client.
    static Status newClient(SmsConn, SmPointer data, unsigned long* mask, SmsCallbacks* cb,
                            char**)
    {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
                | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask
                | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
                | SmsGetPropertiesProcMask;
        cb->register_client = {registerClient, data};
        cb->interact_request = {interactRequest, data};
        cb->interact_done = {interactDone, data};
        cb->save_yourself_request = {saveYourselfRequest, data};
        cb->save_yourself_phase2_request = {phase2Request, data};
        cb->save_yourself_done = {saveYourselfDone, data};
        cb->close_connection = {closeConnection, data};
        cb->set_properties = {setProperties, data};
        cb->delete_properties = {deleteProperties, data};
        cb->get_properties = {getProperties, data};
        return 1;
    }

    // A new client gets the save that the protocol asks for after its
    // registration: local, no shutdown, no interaction.
    static Status registerClient(SmsConn conn, SmPointer data, char* previousId)
    {
        // A client resuming a session sends its old id, and only a first registration gets the
        // initial save. The library's string is freed here.
        const bool first = previousId == nullptr;
        std::free(previousId);
        char* id = SmsGenerateClientID(conn);
        // Used only when SmsGenerateClientID returns null; it is a writable array because the
        // reply takes a char*.
        char fallback[] = "1ampdesktest";
        SmsRegisterClientReply(conn, id ? id : fallback);
        std::free(id);
        // Set after the reply, so saveYourself, shutdownCancelled and die act from now on.
        self(data)->m_client = conn;
        if (first)
            SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    }

    // Every interaction request is granted at once, whatever its type.
    static void interactRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }

    static void interactDone(SmsConn, SmPointer, Bool) {}
    static void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    static void phase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

    // A checkpoint is complete once its one client is done; a shutdown
    // waits for the manager's next word.
    static void saveYourselfDone(SmsConn conn, SmPointer data, Bool)
    {
        // Every done counts, shutdown or not, so a test can wait on savesDone().
        ++self(data)->m_savesDone;
        // After a shutdown save no completion is sent; the test follows with die() or
        // shutdownCancelled().
        if (!self(data)->m_shutdown)
            SmsSaveComplete(conn);
    }

    static void closeConnection(SmsConn, SmPointer data, int count, char** reasons)
    {
        // drop closes the ICE connection and sets m_closed, so no later client is taken.
        SmFreeReasons(count, reasons);
        self(data)->drop();
    }

    // Properties are not kept: each one and the array are freed, so getProperties always returns
    // none.
    static void setProperties(SmsConn, SmPointer, int count, SmProp** props)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(props[i]);
        std::free(props);
    }

    static void deleteProperties(SmsConn, SmPointer, int count, char** names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }

    static void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }
};

TestSessionManager::TestSessionManager()
{
    // A client that has gone makes the next write fail instead of ending the
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(ReportIceError);
    SmsSetErrorHandler(ReportSmError);
    char error[256] = "";
    // On failure the library's message becomes m_error, and address() stays empty.
    if (!SmsInitialize("ampdesk-test", "1", Callbacks::newClient, this, LocalHostsOnly,
                       sizeof error, error)) {
        m_error = QStringLiteral("XSMP: ") + QString::fromLocal8Bit(error);
        return;
    }
    IceListenObj* objs = nullptr;
    if (!IceListenForConnections(&m_listenCount, &objs, sizeof error, error)) {
        m_error = QStringLiteral("ICE: ") + QString::fromLocal8Bit(error);
        return;
    }
    m_listenObjs = objs;
    std::vector<IceListenObj> local;
    for (int i = 0; i < m_listenCount; ++i) {
        IceSetHostBasedAuthProc(objs[i], LocalHostsOnly);
        char* name = IceGetListenConnectionString(objs[i]);
        // Every listener accepts connections, but only local names go into the address.
        if (name && IsLocal(name))
            local.push_back(objs[i]);
        std::free(name);
    }
    if (local.empty()) {
        m_error = QStringLiteral("no local ICE transport");
        return;
    }
    // The address is the comma-separated network id list of the local listeners.
    char* ids = IceComposeNetworkIdList(int(local.size()), local.data());
    m_address = QString::fromLocal8Bit(ids);
    std::free(ids);
}

TestSessionManager::~TestSessionManager()
{
    // The client goes before the listeners are freed.
    drop();
    if (m_listenObjs)
        IceFreeListenObjs(m_listenCount, m_listenObjs);
}

bool TestSessionManager::pumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        const qint64 left = timeoutMs - timer.elapsed();
        // At the deadline cond() is asked once more, and that answer is returned.
        if (left <= 0)
            return cond();
        // The set is rebuilt each round, with listeners at 0..m_listenCount-1 and the connection
        // last. The wait is capped at 100 ms so the timeout and cond() are checked again at least
        // that often.
        std::vector<pollfd> fds;
        for (int i = 0; i < m_listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(m_listenObjs[i]), POLLIN, 0});
        if (m_iceConn)
            fds.push_back({IceConnectionNumber(m_iceConn), POLLIN, 0});
        // A timeout or an interrupted poll just starts the next round.
        if (::poll(fds.data(), fds.size(), int(qMin<qint64>(left, 100))) <= 0)
            continue;
        for (int i = 0; i < m_listenCount; ++i) {
            if (fds[size_t(i)].revents)
                accept(i);
        }
        // The size check matters when accept set m_iceConn in this same round. fds then ends with
        // a listener, which must not be read as the connection.
        if (m_iceConn && fds.size() > size_t(m_listenCount) && fds.back().revents)
            process();
    }
    return true;
}

// One client at a time; a second one is turned away.
void TestSessionManager::accept(int listenIndex)
{
    IceAcceptStatus status;
    IceConn conn = IceAcceptConnection(m_listenObjs[listenIndex], &status);
    if (!conn || status != IceAcceptSuccess)
        return;
    // A second client, or any client after the first has gone, is closed at once without
    // negotiation.
    if (m_iceConn || m_closed) {
        IceSetShutdownNegotiation(conn, False);
        IceCloseConnection(conn);
        return;
    }
    m_iceConn = conn;
}

void TestSessionManager::process()
{
    const IceProcessMessagesStatus status = IceProcessMessages(m_iceConn, nullptr, nullptr);
    if (status == IceProcessMessagesIOError) {
        drop();
    } else if (status == IceProcessMessagesConnectionClosed) {
        // Closed and freed by the library.
        m_iceConn = nullptr;
        m_client = nullptr;
        m_closed = true;
    } else if (IceConnectionStatus(m_iceConn) == IceConnectRejected
               || IceConnectionStatus(m_iceConn) == IceConnectIOError) {
        drop();
    }
}

void TestSessionManager::drop()
{
    // m_closed is set only when a connection existed, so the destructor's drop before any client
    // marks nothing as closed.
    m_closed = m_closed || m_iceConn;
    if (m_client)
        SmsCleanUp(m_client);
    m_client = nullptr;
    if (m_iceConn) {
        // With negotiation off, the close happens at once without asking the client.
        IceSetShutdownNegotiation(m_iceConn, False);
        IceCloseConnection(m_iceConn);
    }
    m_iceConn = nullptr;
}

void TestSessionManager::saveYourself(SaveType type, bool shutdown, Interact interact)
{
    if (!m_client)
        return;
    // Kept for saveYourselfDone, which completes the save only when this is false.
    m_shutdown = shutdown;
    SmsSaveYourself(m_client, type, shutdown ? True : False, interact, False);
}

void TestSessionManager::shutdownCancelled()
{
    if (m_client)
        SmsShutdownCancelled(m_client);
}

void TestSessionManager::die()
{
    if (m_client)
        SmsDie(m_client);
}
