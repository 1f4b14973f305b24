#include "tests/platform/desktop/DesktopTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace desktop_test {

FakePrograms::FakePrograms(const std::filesystem::path& folder)
    : m_folder(folder)
{
    std::filesystem::create_directories(folder);
    // Replaces the path instead of adding to it, so a program installed on the machine cannot
    // answer in place of a script that is absent.
    m_environment.set("PATH", folder.string());
}

void FakePrograms::add(const std::string& name, const std::string& script)
{
    auto path = m_folder / name;
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete before anyone runs it. An existing script of that name is overwritten.
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Shared by the test's thread and the portal's. The code, the URIs and the hold flag are set
// before the thread starts and do not change afterwards; the records and the ready flag are
// guarded by the mutex.
struct PrivateBus::Portal {
    std::string address;
    unsigned code { 0 };
    std::vector<std::string> uris;
    bool hold { false };
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::vector<std::string> closed;
    GMainContext* context { nullptr };
    GMainLoop* loop { nullptr };
    std::thread thread;
    bool ready { false };
    std::condition_variable_any readyChanged;
};

namespace {

    // GDBus checks incoming calls against this description and refuses those that do not fit, so
    // onCall can count on three arguments of these types.
    const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="h" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="OpenDirectory">
      <arg type="s" direction="in"/><arg type="h" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
  </interface>
</node>)";

    const char* kRequestIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>)";

    void onRequestCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method, GVariant*,
        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* portal = static_cast<PrivateBus::Portal*>(data);
        if (std::string(method) == "Close") {
            std::lock_guard lock(portal->mutex);
            // The object's path is the request's handle, which tells the test which request was
            // closed.
            portal->closed.emplace_back(path);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // A held request's object, which answers Close as the portal's does: the request ends without a response.
    void registerRequest(GDBusConnection* connection, const std::string& handle, PrivateBus::Portal* portal)
    {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kRequestIntrospection, nullptr);
        static const GDBusInterfaceVTable table { onRequestCall, nullptr, nullptr, {} };
        if (node) {
            // The registration keeps its own reference to the interface, so the description can be
            // released right after it.
            g_dbus_connection_register_object(
                connection, handle.c_str(), node->interfaces[0], &table, portal, nullptr, nullptr);
            g_dbus_node_info_unref(node);
        }
    }

    // Writes down what was asked and answers with a request handle. The outcome follows
    // separately, as a signal on that handle, unless the portal holds its requests.
    void onCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar* interface,
        const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* portal = static_cast<PrivateBus::Portal*>(data);
        PrivateBus::Request request;
        request.interface = interface;
        request.method = method;
        // The options are the third argument in all three methods; only the second differs, a
        // title for the chooser and a file handle for OpenURI.
        GVariant* options = g_variant_get_child_value(parameters, 2);
        if (request.interface == "org.freedesktop.portal.FileChooser") {
            const gchar* title = nullptr;
            g_variant_get_child(parameters, 1, "&s", &title);
            request.title = title ? title : "";
        } else {
            // The value in the message is not a descriptor but an index into the list of
            // descriptors sent along with it.
            gint32 handle = -1;
            g_variant_get_child(parameters, 1, "h", &handle);
            GUnixFDList* fds = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
            if (fds && handle >= 0) {
                // The list hands out a duplicate, which has to be closed here.
                int fd = g_unix_fd_list_get(fds, handle, nullptr);
                if (fd >= 0) {
                    char target[4096];
                    auto link = "/proc/self/fd/" + std::to_string(fd);
                    // The link names the file the caller had opened. readlink adds no terminating
                    // zero, so the length has to be carried along.
                    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
                    if (n > 0)
                        request.fdTarget.assign(target, size_t(n));
                    ::close(fd);
                }
            }
        }
        gboolean flag = false;
        // An option that is absent or of another type leaves the record at its default.
        if (g_variant_lookup(options, "multiple", "b", &flag))
            request.multiple = flag;
        if (g_variant_lookup(options, "ask", "b", &flag))
            request.ask = flag;
        if (GVariant* folder = g_variant_lookup_value(options, "current_folder", G_VARIANT_TYPE_BYTESTRING)) {
            request.currentFolder = g_variant_get_bytestring(folder);
            g_variant_unref(folder);
        }
        if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
            GVariantIter outer;
            g_variant_iter_init(&outer, filters);
            const gchar* name = nullptr;
            GVariantIter* rules = nullptr;
            // The loop call releases the rules of the round before, and those of the last round
            // when it ends, so leaving early with a break would leak them.
            while (g_variant_iter_loop(&outer, "(&sa(us))", &name, &rules)) {
                guint32 kind = 0;
                const gchar* value = nullptr;
                while (g_variant_iter_loop(rules, "(u&s)", &kind, &value)) {
                    // A filter mixes MIME types, marked with 1, and name patterns; only the former
                    // are kept.
                    if (kind == 1)
                        request.filterMimeTypes.emplace_back(value);
                }
            }
            g_variant_unref(filters);
        }
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The portal's rule for handles: the sender without its colon and with dots turned into
        // underscores, then the token. A sender ":1.42" with token "t" gives ".../request/1_42/t".
        // A caller can work this out beforehand and listen for the response before it makes the
        // call.
        std::string senderPart = sender[0] == ':' ? sender + 1 : sender;
        for (char& c : senderPart) {
            if (c == '.')
                c = '_';
        }
        // The token still points into the options, so the handle has to be put together before
        // they are released.
        std::string handle = "/org/freedesktop/portal/desktop/request/" + senderPart + "/" + token;
        g_variant_unref(options);
        {
            std::lock_guard lock(portal->mutex);
            // Recorded ahead of the reply, so a test whose call has returned is sure to find its
            // request.
            portal->requests.push_back(request);
        }
        // The object has to exist before the caller learns its handle, or a quick Close would find
        // nothing there.
        if (portal->hold)
            registerRequest(connection, handle, portal);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
        if (portal->hold)
            return;
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (!portal->uris.empty()) {
            std::vector<const gchar*> list;
            for (const auto& uri : portal->uris)
                list.push_back(uri.c_str());
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(list.data(), gssize(list.size())));
        }
        // Sent to the caller alone and after the reply. Building the message also uses up the
        // results, so they need no clearing.
        g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(ua{sv})", portal->code, &results), nullptr);
    }

    void servePortal(PrivateBus::Portal* portal)
    {
        // GDBus delivers calls to the context that was the thread's default at registration, so
        // this has to come first for onCall to run on this thread's loop.
        g_main_context_push_thread_default(portal->context);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(portal->address.c_str(),
            GDBusConnectionFlags(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        bool served = false;
        if (bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable table { onCall, nullptr, nullptr, {} };
            for (int i = 0; node && node->interfaces[i]; ++i) {
                g_dbus_connection_register_object(
                    bus, "/org/freedesktop/portal/desktop", node->interfaces[i], &table, portal, nullptr, nullptr);
            }
            // Asked for only after the objects are registered, so whoever sees the name on the bus
            // can already call them.
            GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            served = owned != nullptr;
            if (owned)
                g_variant_unref(owned);
            if (node)
                g_dbus_node_info_unref(node);
        }
        g_clear_error(&error);
        {
            // Ready is set on failure too, or start() would wait forever; the emptied address is
            // what tells it that there is no portal.
            std::lock_guard lock(portal->mutex);
            portal->ready = true;
            if (!served)
                portal->address.clear();
        }
        portal->readyChanged.notify_all();
        if (served)
            g_main_loop_run(portal->loop);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(portal->context);
    }

} // namespace

namespace {

    // The bus's own configuration: its only service folder is an empty one of the test's, so no portal or
    // other service installed on the machine is started on it (the system's session configuration would
    // activate the desktop's own portal ahead of the stand-in).
    bool writeBusConfiguration(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::create_directory(folder / "services", error);
        if (error)
            return false;
        std::ofstream out(folder / "bus.conf");
        out << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)"
            << folder.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)"
            << (folder / "services").string() << R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        // Flushing brings out a write error, such as a full disk, before the daemon is pointed at
        // the file.
        return static_cast<bool>(out.flush());
    }

} // namespace

// Starts the daemon and reads its address from a pipe. A step that fails returns early with the
// address still empty, which the tests take as a reason to skip; the destructor then cleans up
// whatever was made so far.
PrivateBus::PrivateBus()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-bus-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    m_folder = pattern;
    if (!writeBusConfiguration(m_folder))
        return;
    int out[2];
    // Both ends close on exec, so the daemon keeps only the copy that becomes its standard output.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> argv { "dbus-daemon", "--config-file=" + (m_folder / "bus.conf").string(), "--nofork",
        "--print-address=1" };
    // These pointers lead into the strings of argv, which must not change until the daemon has
    // been started.
    std::vector<char*> arguments;
    for (auto& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // dbus-daemon lives in /usr/bin whatever $PATH the test has set.
    int spawned = posix_spawn(&pid, "/usr/bin/dbus-daemon", &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return;
    }
    m_pid = pid;
    std::string line;
    char c;
    pollfd entry { out[0], POLLIN, 0 };
    // Waits up to 30 seconds for each byte and stops at the line end. The write end is closed on
    // this side, so a daemon that dies early ends the loop through end of file instead of a long
    // wait.
    while (line.find('\n') == std::string::npos && ::poll(&entry, 1, 30000) > 0 && ::read(out[0], &c, 1) == 1)
        line += c;
    ::close(out[0]);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    m_address = line;
}

PrivateBus::~PrivateBus()
{
    if (m_portal) {
        // Quit from inside the loop, so a loop that has not started running yet cannot miss it.
        g_main_context_invoke(
            m_portal->context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_portal->loop);
        // The thread uses the portal's loop and context until it returns, so they may be released
        // only after the join.
        if (m_portal->thread.joinable())
            m_portal->thread.join();
        g_main_loop_unref(m_portal->loop);
        g_main_context_unref(m_portal->context);
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        // Repeats when a signal interrupts the wait, so the daemon is reaped before its folder is
        // removed.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool PrivateBus::startPortal(unsigned code, std::vector<std::string> uris)
{
    return start(code, std::move(uris), false);
}

bool PrivateBus::start(unsigned code, std::vector<std::string> uris, bool hold)
{
    // One bus carries one portal at most: a second start is refused and leaves the first one
    // running.
    if (m_address.empty() || m_portal)
        return false;
    m_portal = std::make_shared<Portal>();
    m_portal->address = m_address;
    m_portal->code = code;
    m_portal->uris = std::move(uris);
    m_portal->hold = hold;
    m_portal->context = g_main_context_new();
    m_portal->loop = g_main_loop_new(m_portal->context, false);
    // The thread gets a plain pointer; the portal outlives it because the destructor joins the
    // thread first.
    m_portal->thread = std::thread(servePortal, m_portal.get());
    std::unique_lock lock(m_portal->mutex);
    // Checking the flag covers a thread that was ready before the wait began.
    m_portal->readyChanged.wait(lock, [&] { return m_portal->ready; });
    return !m_portal->address.empty();
}

bool PrivateBus::startHoldingPortal()
{
    // The code does not reach a caller, since a holding portal returns before the response is
    // built.
    return start(2, {}, true);
}

std::vector<std::string> PrivateBus::closedRequests() const
{
    if (!m_portal)
        return {};
    std::lock_guard lock(m_portal->mutex);
    // The copy is made while the lock is still held, so the portal's thread can go on adding to
    // its own list.
    return m_portal->closed;
}

std::vector<PrivateBus::Request> PrivateBus::requests() const
{
    if (!m_portal)
        return {};
    std::lock_guard lock(m_portal->mutex);
    // Copied under the lock as well, so a test can poll this while calls are still coming in.
    return m_portal->requests;
}

} // namespace desktop_test
