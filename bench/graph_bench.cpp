// Micro-benchmarks of the graph's operations, from about a thousand to a
// million adjacencies. The graphs are filled round-robin, one entry for each
// vertex in turn, as pairs typed in no particular order would fill them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <streambuf>

#include "graph.h"

namespace {

// Accepts everything and keeps nothing.
class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

// Sends std::cout to a DiscardingBuffer for as long as it lives.
class DiscardedOutput {
    DiscardingBuffer sink;
    std::streambuf* const saved;

public:
    DiscardedOutput() : saved(std::cout.rdbuf(&sink)) {}
    DiscardedOutput(const DiscardedOutput&) = delete;
    DiscardedOutput& operator=(const DiscardedOutput&) = delete;
    ~DiscardedOutput() { std::cout.rdbuf(saved); }
};

std::size_t heapInUse() { return mallinfo2().uordblks; }

// `sources` vertices with `listLength` entries each; ids 0 to listLength - 1
// must exist too, so the graph has at least that many vertices.
void fill(Graph& g, int sources, int listLength) {
    for (int k = 0; k < listLength; ++k)
        for (int v = 0; v < sources; ++v) g.addEdge(v, (v + k) % g.vertexCount());
}

// Arguments: adjacencies in all, and the length of each list. Each addEdge
// walks its list to the tail, so its cost grows with the list.
void BM_AddEdge(benchmark::State& state) {
    const int listLength = static_cast<int>(state.range(1));
    const int sources = static_cast<int>(state.range(0)) / listLength;
    const int adjacencies = sources * listLength;
    const int vertices = std::max(sources, listLength);
    {
        // The heap that the nodes take, beyond the empty graph's.
        Graph g(vertices, true);
        const std::size_t empty = heapInUse();
        fill(g, sources, listLength);
        state.counters["heap_per_adjacency"] =
            static_cast<double>(heapInUse() - empty) / adjacencies;
    }
    for (auto _ : state) {
        Graph* const g = new Graph(vertices, true);
        fill(*g, sources, listLength);
        state.PauseTiming();
        delete g;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * adjacencies);
}
BENCHMARK(BM_AddEdge)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 16, 256}})
    ->Unit(benchmark::kMicrosecond);

// Lists of 10 entries, about as long as the dialogue's at the end of a long
// example, written to a stream that discards them: the cost of composing the
// lines and of the stream calls, without the system's.
void BM_PrintAdj(benchmark::State& state) {
    const int adjacencies = static_cast<int>(state.range(0));
    const int listLength = 10;
    Graph g(adjacencies / listLength, true);
    fill(g, g.vertexCount(), listLength);
    const DiscardedOutput discarded;
    for (auto _ : state) g.printAdj();
    state.SetItemsProcessed(state.iterations() * adjacencies);
    state.counters["lines"] = g.vertexCount();
}
BENCHMARK(BM_PrintAdj)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

// The same graphs reversed: every entry is appended once, after a walk of its
// target list.
void BM_Reverse(benchmark::State& state) {
    const int adjacencies = static_cast<int>(state.range(0));
    const int listLength = 10;
    Graph g(adjacencies / listLength, true);
    fill(g, g.vertexCount(), listLength);
    for (auto _ : state) {
        Graph* const reversed = g.reverse();
        state.PauseTiming();
        delete reversed;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * adjacencies);
}
BENCHMARK(BM_Reverse)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
