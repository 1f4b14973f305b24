/*
 * Makes one call to the desktop portal and blocks until the request it creates has ended.
 * callPortal opens its own bus connection under a fresh main context, subscribes to the response,
 * sends the call and then iterates that context. The static callbacks, for a response, a lost
 * portal or connection and a cancellation, all write to one Wait on the caller's stack, and the
 * first to set done decides the outcome. The context must be pushed before the connection and
 * subscriptions are made, because GIO delivers their callbacks to the context that is the thread's
 * default at that moment.
 */
#include "platform/desktop/Portal.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <random>

namespace desktop {

namespace {

    constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
    constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

    // Needs no lock: the callbacks that write it are dispatched by the context the waiting thread
    // iterates. Each leaves it alone once done is set, so a late event cannot overwrite the
    // outcome.
    struct Wait {
        bool done { false };
        bool closed { false };
        PortalResponse response;
    };

    // Runs on the waiting thread even when another thread cancelled, as it is dispatched from a
    // source on the context. If a response was handled first, closed stays false and the answer is
    // kept.
    gboolean onClosing(GCancellable*, gpointer data)
    {
        auto* wait = static_cast<Wait*>(data);
        if (!wait->done) {
            wait->closed = true;
            wait->done = true;
        }
        return G_SOURCE_REMOVE;
    }

    void onResponse(
        GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data)
    {
        auto* wait = static_cast<Wait*>(data);
        // g_variant_get needs a value that matches its format string, so a signal of another shape
        // is ignored and the wait goes on.
        if (wait->done || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
        guint32 code = 2;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
        wait->response.answered = true;
        wait->response.code = code;
        if (GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize count = 0;
            const gchar** list = g_variant_get_strv(uris, &count);
            for (gsize i = 0; i < count; ++i)
                wait->response.uris.emplace_back(list[i]);
            // Only the array is freed: its strings belong to uris, which is why they were copied
            // before the unref below.
            g_free(list);
            g_variant_unref(uris);
        }
        g_variant_unref(results);
        wait->done = true;
    }

    // The name watch also calls this when the portal has no owner as the watch begins, so a portal
    // that died just after replying does not leave the wait hanging. The response's missing flag
    // stays false.
    void onPortalVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* wait = static_cast<Wait*>(data);
        if (wait->done)
            return;
        wait->response.answered = false;
        wait->response.message = "the desktop portal went away";
        wait->done = true;
    }

    void onClosed(GDBusConnection*, gboolean, GError*, gpointer data)
    {
        onPortalVanished(nullptr, nullptr, data);
    }

    std::string makeToken()
    {
        // The generator is shared by all calling threads, hence the lock. A static GMutex needs no
        // init call.
        static std::mt19937_64 generator { std::random_device {}() };
        static GMutex mutex;
        g_mutex_lock(&mutex);
        auto value = generator();
        g_mutex_unlock(&mutex);
        return "vantor" + std::to_string(value);
    }

    std::string senderPart(const char* uniqueName)
    {
        // ":1.42" becomes "1_42" in the request's object path.
        std::string sender = uniqueName && *uniqueName == ':' ? uniqueName + 1 : (uniqueName ? uniqueName : "");
        // Object path elements may hold only letters, digits and underscores.
        for (char& c : sender) {
            if (c == '.')
                c = '_';
        }
        return sender;
    }

    PortalResponse failed(std::string message, bool missing)
    {
        PortalResponse response;
        response.message = std::move(message);
        response.missing = missing;
        return response;
    }

    // What went wrong, without the D-Bus error name the remote side put in front ("GDBus.Error:...: ").
    std::string errorText(GError* error)
    {
        if (!error)
            return "unknown";
        // Stripping edits the message in place; the error still belongs to the caller, who clears
        // it.
        if (g_dbus_error_is_remote_error(error))
            g_dbus_error_strip_remote_error(error);
        return error->message;
    }

    // Whether a failed call found no portal there at all.
    bool portalIsMissing(const GError* error)
    {
        // An unknown method or interface counts too: the service runs but lacks this portal. A
        // timeout or a refusal does not, and is reported as a failure.
        return error && error->domain == G_DBUS_ERROR
            && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
                || error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_INTERFACE
                || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT);
    }

} // namespace

// The parameters callback runs at most once, on the calling thread, and not at all if the bus
// cannot be reached or the descriptor cannot be added. The call takes over the floating variant it
// returns.
PortalResponse callPortal(const PortalCall& call, const std::function<GVariant*(const std::string& token)>& parameters,
    const std::optional<std::string>& busAddress, int fd, GCancellable* closing)
{
    GError* error = nullptr;
    std::string address;
    if (busAddress) {
        address = *busAddress;
    } else {
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!found) {
            std::string message = "no session bus: " + errorText(error);
            g_clear_error(&error);
            return failed(message, true);
        }
        address = found;
        g_free(found);
    }

    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    PortalResponse result;
    // Outlives the connection: callbacks already queued on the context may still run while it drains below.
    Wait wait;
    // A private connection: the process-wide session bus would tie the dialog to whichever context made it.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        GDBusConnectionFlags(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        result = failed("cannot reach the session bus: " + errorText(error), true);
        g_clear_error(&error);
    } else {
        // With exit-on-close set, GIO would end the process when the bus drops the connection;
        // here onClosed ends the wait instead.
        g_dbus_connection_set_exit_on_close(bus, false);
        // For the bus name ":1.42" and a token "vantor7", the path is
        // "/org/freedesktop/portal/desktop/request/1_42/vantor7".
        std::string token = makeToken();
        std::string handle
            = std::string(kPortalPath) + "/request/" + senderPart(g_dbus_connection_get_unique_name(bus)) + "/" + token;
        // Listening before the call, so a response that comes at once is not missed.
        guint subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, "org.freedesktop.portal.Request",
            "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &wait, nullptr);
        gulong closed = g_signal_connect(bus, "closed", G_CALLBACK(onClosed), &wait);
        GUnixFDList* fds = nullptr;
        if (fd >= 0) {
            fds = g_unix_fd_list_new();
            // The list holds a duplicate, so the caller's descriptor stays open and its own.
            if (g_unix_fd_list_append(fds, fd, &error) < 0)
                g_clear_object(&fds);
        }
        // An error at this point can only come from adding the descriptor, and then the call is
        // not sent. The 30000 ms limit the reply that names the request; the wait for the user
        // below has no limit.
        GVariant* reply = error
            ? nullptr
            : g_dbus_connection_call_with_unix_fd_list_sync(bus, kPortalName, kPortalPath, call.interface, call.method,
                parameters(token), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 30000, fds, nullptr, nullptr, &error);
        if (fds)
            g_object_unref(fds);
        if (!reply) {
            bool missing = portalIsMissing(error);
            result
                = failed((missing ? "no desktop portal: " : "the desktop portal failed: ") + errorText(error), missing);
            g_clear_error(&error);
        } else {
            const gchar* returned = nullptr;
            // The & borrows the string from reply, so it must be used before reply is released.
            g_variant_get(reply, "(&o)", &returned);
            // Older portals make up their own request path.
            if (returned && handle != returned && !wait.done) {
                // Kept up to date because the Close call below is addressed to this path.
                handle = returned;
                g_dbus_connection_signal_unsubscribe(bus, subscription);
                subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, "org.freedesktop.portal.Request",
                    "Response", returned, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &wait, nullptr);
            }
            g_variant_unref(reply);
            guint watch = g_bus_watch_name_on_connection(
                bus, kPortalName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, onPortalVanished, &wait, nullptr);
            // Also fires when the cancellable was cancelled before this point.
            GSource* closingSource = nullptr;
            if (closing) {
                closingSource = g_cancellable_source_new(closing);
                g_source_set_callback(closingSource, G_SOURCE_FUNC(onClosing), &wait, nullptr);
                g_source_attach(closingSource, context);
            }
            // Each pass sleeps until an event is ready and dispatches it; without a cancellable,
            // only a response or the loss of the portal or bus ends the loop.
            while (!wait.done)
                g_main_context_iteration(context, true);
            if (closingSource) {
                g_source_destroy(closingSource);
                g_source_unref(closingSource);
            }
            g_bus_unwatch_name(watch);
            result = wait.response;
            if (wait.closed) {
                // The dialog would otherwise stay open on its own, its answer going nowhere. The portal sends no
                // response to a closed request.
                GVariant* closed
                    = g_dbus_connection_call_sync(bus, kPortalName, handle.c_str(), "org.freedesktop.portal.Request",
                        "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                // A Close that fails or takes over 5000 ms gives null and is ignored; the caller
                // gets the same closed result.
                if (closed)
                    g_variant_unref(closed);
                result.answered = false;
                result.closed = true;
                result.message = "closed before it was answered";
            }
        }
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        g_signal_handler_disconnect(bus, closed);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    // Callbacks queued for this context are dropped with it.
    while (g_main_context_iteration(context, false)) { }
    // Popped on the thread that pushed it, and only after the drain, so that leftover callbacks
    // still find wait alive.
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

} // namespace desktop
