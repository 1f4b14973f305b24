/*
 * Forward-declares types of the base namespace, so that code needing only pointers or references
 * to them can do without the full definitions.
 */
#pragma once

namespace base {

class Bundle;
class Clock;
class Date;
class DispatchGroup;
class DispatchQueue;
class ManualClock;
class NotificationCenter;
class RealClock;
class Regex;
class RunLoop;
class RunLoopHost;
class ScopedMainRunLoop;
class Semaphore;
class ThreadPool;
class Timer;
class Url;
class UrlComponents;
class UserDefaults;
class Uuid;
struct Notification;
struct QueryItem;
struct Utf16Range;

} // namespace base
