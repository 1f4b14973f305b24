// The content service inside the app over the whole bundle (VANTOR_BUNDLE, else the bundle next to the
// program): goal under 5 ms a query.
//  - a word search in each kind's word list (stickers hold the most items);
//  - a whole first answer as the web clients get it (repeats come from the service's answer cache): the GIF
//    search page, the featured background, sticker and template rows, a sticker and a template search, each
//    made into JSON text;
//  - reading the index once, which the first request pays.

#include <benchmark/benchmark.h>

#include "platform/base/Bundle.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "services/BundledCatalogue.h"
#include "services/BundledContentService.h"

namespace {

using services::BundledContentService;
using services::BundledKind;

const BundledContentService& service()
{
    static const BundledContentService* shared = [] {
        auto* made = new BundledContentService(base::Bundle::main().resourcePath());
        (void)made->catalogue();
        return made;
    }();
    return *shared;
}

void BM_SearchEveryKind(benchmark::State& state)
{
    const auto& catalogue = service().catalogue();
    const char* words[] = { "birthday", "cat", "love", "party", "happy", "sale", "happy birthday", "c" };
    std::size_t found = 0;
    for (auto _ : state) {
        for (const char* word : words) {
            for (auto kind : { BundledKind::Templates, BundledKind::Backgrounds, BundledKind::Stickers,
                     BundledKind::Gifs, BundledKind::Photos })
                found += catalogue.search(kind, word).size();
        }
        benchmark::DoNotOptimize(found);
    }
    // Each iteration is 40 searches.
    state.counters["per_search_us"] = benchmark::Counter(
        double(state.iterations()) * 40, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["items"] = double(catalogue.items(BundledKind::Stickers).size()
        + catalogue.items(BundledKind::Backgrounds).size() + catalogue.items(BundledKind::Gifs).size()
        + catalogue.items(BundledKind::Photos).size() + catalogue.items(BundledKind::Templates).size());
}
BENCHMARK(BM_SearchEveryKind)->Unit(benchmark::kMicrosecond);

void BM_Answer(benchmark::State& state, const char* path)
{
    const auto& content = service();
    std::string url = std::string(services::kBundledServiceUrl) + path;
    url += url.find('?') == std::string::npos ? "?" : "&";
    std::size_t bytes = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        // A parameter the service ignores makes each request new to its answer cache: this is the first answer.
        auto answer = content.answer(net::Request::get(url + "n=" + std::to_string(++round)));
        bytes = answer.body.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["answer_bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_Answer, gif_search, "/v1/gifs/search?q=happy&limit=25")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, sticker_search_all, "/apiv2/lumettoAsset/search/c")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, featured_backgrounds, "/apiv2/lumettoAsset/featuredBackground")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, featured_stickers, "/apiv2/lumettoAsset/featured")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, suggestions, "/apiv2/projectTag/query/bi??tagOnly=1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, featured_templates, "/apiv2/lumettoTemplate/featured")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, template_search, "/apiv2/projectTag/query/happy")->Unit(benchmark::kMicrosecond);

void BM_LoadIndex(benchmark::State& state)
{
    auto root = base::Bundle::main().resourcePath();
    for (auto _ : state) {
        auto catalogue = services::BundledCatalogue::load(root / "content" / "catalogue" / "index.json", root);
        benchmark::DoNotOptimize(catalogue);
    }
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

} // namespace
