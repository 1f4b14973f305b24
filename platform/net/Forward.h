/*
 * Declares the net types so headers can refer to them without their definitions.
 */
#pragma once

namespace net {

class DataTask;
class HttpHeaders;
class MultipartForm;
class Reachability;
class Session;
class UrlCache;
struct Progress;
struct Request;
struct Response;

} // namespace net
