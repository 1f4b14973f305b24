// Session benchmarks against the loopback fake web service: 1,000 small JSON requests, one after another
// (latency: p50 and p99 per request) and all in flight at once (throughput: requests per second).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Session.h"
#include "tests/support/FakeWebService.h"

namespace {

// Each benchmark builds one Fixture, sends requests through its session and drives its run loop
// until the answers have landed. Every answer appends its latency to the fixture's list, which is
// emptied at the start of each iteration, so the percentiles reported after the loop describe the
// last iteration alone, while the rates count all iterations.
constexpr int kRequests = 1000;

using Clock = std::chrono::steady_clock;

// Picks the nearest rank by rounding: 1,000 values at 0.99 give 0.99 * 999 + 0.5 = 989.51, so
// index 989 of the sorted values. The vector comes by value so that sorting leaves the caller's
// order alone; it must hold at least one value.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void reportRequests(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kRequests);
    state.counters["requests_per_second"]
        = benchmark::Counter(kRequests * state.iterations(), benchmark::Counter::kIsRate);
}

class Fixture {
public:
    Fixture()
    {
        m_service.addRoute(testing_support::FakeRoute::json("GET", "/apiv2/item", R"({"id":1,"name":"small"})"));
        latencies.reserve(kRequests);
    }

    // Sends the small request; its answer must be a 200, whose latency from `start` is added to the
    // latencies before `landed` runs.
    void send(Clock::time_point start, std::function<void()> landed)
    {
        // The callback keeps `this`, so the fixture has to outlive every request; both benchmarks
        // wait for all answers before leaving.
        m_session.send(net::Request::get(m_service.url("/apiv2/item?page=1")),
            [this, start, landed = std::move(landed)](base::Expected<net::Response> answer) {
                if (!answer.hasValue() || answer.value().statusCode != 200)
                    std::abort();
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                landed();
            });
    }

    // The order of these members matters: the loop is built on the clock, and destruction runs
    // backwards, so the session goes before the service and the loop.
    base::RealClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    testing_support::FakeWebService m_service;
    net::Session m_session;
    // Milliseconds from each request's start to its answer.
    std::vector<double> latencies;
};

void BM_SequentialSmallRequests(benchmark::State& state)
{
    Fixture fixture;
    auto& latencies = fixture.latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < kRequests; ++i) {
            bool done = false;
            auto start = Clock::now();
            fixture.send(start, [&] { done = true; });
            if (!fixture.m_loop.runUntil([&] { return done; }, 30))
                std::abort();
        }
    }
    reportRequests(state);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}
// Real time counts the waiting for answers, which CPU time would leave out of the rates.
BENCHMARK(BM_SequentialSmallRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConcurrentSmallRequests(benchmark::State& state)
{
    Fixture fixture;
    auto& latencies = fixture.latencies;
    for (auto _ : state) {
        latencies.clear();
        int finished = 0;
        // The whole batch shares one start, so a latency here includes the time a request waited
        // behind others.
        auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            fixture.send(start, [&] { ++finished; });
        }
        if (!fixture.m_loop.runUntil([&] { return finished == kRequests; }, 60))
            std::abort();
    }
    reportRequests(state);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}
BENCHMARK(BM_ConcurrentSmallRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
