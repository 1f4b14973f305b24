/*
 * Declares the module's classes by name, so headers holding only pointers or references need no
 * full definitions.
 */
#pragma once

namespace cloud {

class Analytics;
class AnalyticsSink;
class AppleSignIn;
class Credentials;
class DynamicLinks;
class GoogleSignIn;
class InAppMessaging;
class JsonLinesAnalyticsSink;
class Push;
class RecordingAnalyticsSink;
class RemoteConfig;
class ReviewPrompt;
class UserNotificationCenter;
class WebPage;

} // namespace cloud
