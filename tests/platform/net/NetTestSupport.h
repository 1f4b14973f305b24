#pragma once

#include <gtest/gtest.h>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/net/Session.h"

namespace net_test {

// Sends the request and runs the main loop until its completion ran; an error when it never did.
inline base::Expected<net::Response> fetch(net::Session& session, base::RunLoop& loop, net::Request request)
{
    std::optional<base::Expected<net::Response>> result;
    session.send(std::move(request), [&](base::Expected<net::Response> answer) { result = std::move(answer); });
    EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
    if (!result)
        return base::makeError(base::ErrorCode::Unknown, "no completion");
    return std::move(*result);
}

} // namespace net_test
