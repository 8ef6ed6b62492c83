// Building the keyword panel's tree of 5,000 keywords (three levels), alone
// and behind its sorting proxy, beside a reference: the same levels merged
// into nested std::map nodes, the least work any tree of them needs.
#include "KeywordSetModel.h"
#include "KeywordSetProxyModel.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Builds 50 x 10 x 10 = 5,000 three-level keywords once per benchmark, outside the timing, and
// then times turning them into a tree. Since group and keyword names repeat under each parent, a
// node is identified by its whole path; the tree has 50 + 500 + 5,000 = 5,550 nodes below its
// root.
VirtualPathList keywords()
{
    VirtualPathList out;
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c)
                out << VirtualPath(VirtualPath::KeywordScheme,
                                   QStringList { QStringLiteral("Topic %1").arg(a), QStringLiteral("Group %1").arg(b),
                                                 QStringLiteral("Keyword %1").arg(c) });
    return out;
}

// Each node owns its children, so destroying the root frees the whole tree, which happens inside
// the timed iteration.
struct MapNode
{
    std::map<QString, std::unique_ptr<MapNode>> children;
};

void BM_ReferenceNestedMaps(benchmark::State& state)
{
    const VirtualPathList all = keywords();
    for (auto _ : state) {
        MapNode root;
        for (const VirtualPath& keyword : all) {
            MapNode* node = &root;
            for (const QString& level : keyword.fragments()) {
                // operator[] finds the level or inserts a null pointer for it in a single search;
                // null therefore marks a level seen for the first time under this parent.
                auto& child = node->children[level];
                if (!child)
                    child = std::make_unique<MapNode>();
                node = child.get();
            }
        }
        benchmark::DoNotOptimize(root.children.size());
    }
}

void BM_KeywordSetModel(benchmark::State& state)
{
    const VirtualPathList all = keywords();
    for (auto _ : state) {
        KeywordSetModel model;
        model.setAllKeywords(all);
        benchmark::DoNotOptimize(model.rowCount(model.allIndex()));
    }
}

void BM_KeywordSetModelBehindProxy(benchmark::State& state)
{
    const VirtualPathList all = keywords();
    for (auto _ : state) {
        auto* model = new KeywordSetModel;
        // The proxy is attached while the model is still empty, so the keywords reach it as a
        // change of its source.
        KeywordSetProxyModel proxy(model);
        model->setAllKeywords(all);
        benchmark::DoNotOptimize(proxy.rowCount(proxy.allIndex()));
        // This text is the last level of 500 of the 5,000 paths, one in each group.
        proxy.setFilter(QStringLiteral("Keyword 7"));
        benchmark::DoNotOptimize(proxy.rowCount(proxy.allIndex()));
    }
}

} // namespace

BENCHMARK(BM_ReferenceNestedMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordSetModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordSetModelBehindProxy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
