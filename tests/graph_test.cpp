/*
 * Checks the graph class through its public calls by comparing adjacency lists, edge counts and
 * the exact text it writes to standard output. The fixture swaps the buffer of std::cout for a
 * string stream, so a test first drains what its setup wrote and then compares what the call under
 * test wrote. Tables of cases drive the rejected insertions and the reversals. The failure tests
 * go further: they make allocations or writes fail, and compare the binary's count of live
 * allocations before and after to find leaks. Such limits and swapped buffers are global state, so
 * each has to be undone before the test goes on to its checks or ends.
 */
#include "graph.h"

#include <gtest/gtest.h>

#include <array>
#include <ios>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "allocation_limit.h"

namespace {

using Lists = std::vector<std::vector<int>>;
using Edges = std::vector<std::pair<int, int>>;

// Every adjacency list of g, read through its public queries.
Lists listsOf(const Graph& g) {
    // The count becomes an unsigned size here, so it must not be negative; a graph built with a
    // negative count reports 0 and gives no lists.
    Lists lists(g.vertexCount());
    for (int v = 0; v < g.vertexCount(); ++v)
        for (const Node* n = g.getAdjVertices(v); n != nullptr; n = n->next)
            lists[v].push_back(n->id);
    return lists;
}

// Builds through addEdge, so a rejected or repeated pair writes its message to the captured
// output. A test that compares output later has to drain it first if its pairs can cause one.
Graph directedWith(int n, const Edges& edges) {
    Graph g(n, true);
    for (const auto& e : edges) g.addEdge(e.first, e.second);
    return g;
}

const std::string header = "\nAdjacencies: All Vertices and their respective adj lists:\n";

// Holds what the graph writes to standard output while a test runs.
class GraphTest : public ::testing::Test {
protected:
    // rdbuf returns the buffer it replaces, which is kept so that TearDown can put it back before
    // captured is destroyed; otherwise std::cout would be left pointing at a dead buffer.
    void SetUp() override { saved = std::cout.rdbuf(captured.rdbuf()); }
    void TearDown() override { std::cout.rdbuf(saved); }

    // What was written since the last call.
    std::string output() {
        // The text is copied out before the stream is emptied, so two calls never return the same
        // message.
        std::string text = captured.str();
        captured.str("");
        return text;
    }

    std::string listing(const Graph& g) {
        // Drops whatever was written earlier, so that the result is the listing alone.
        output();
        g.printAdj();
        return output();
    }

private:
    std::ostringstream captured;
    std::streambuf* saved = nullptr;
};

TEST_F(GraphTest, ListsEveryVertexInOrderWithEntriesInInsertionOrder) {
    // The targets of 0 go in as 3, 1, 2 and must come out so, which a sorted or front-inserted
    // list would fail. The self-loop 2 to 2 appears as an ordinary entry.
    const Graph g = directedWith(5, {{0, 3}, {0, 1}, {0, 2}, {2, 2}});
    EXPECT_EQ(listing(g), header + "0-> 3, 1, 2, \n1-> \n2-> 2, \n3-> \n4-> \n");
    EXPECT_EQ(g.edgeCount(), 4);
}

// Ids of every length in digits, in the lines that hold them and around them.
TEST_F(GraphTest, ListsIdsOfManyDigits) {
    // 100001 vertices make 100000 the highest id, so ids run from one digit to six. The edge 9 to
    // 10 puts the step from one digit to two both inside a line and between lines.
    const Graph g = directedWith(100001, {{100000, 99999}, {100000, 0}, {100000, 100000}, {9, 10}});
    const std::string text = listing(g);
    const std::string head = header + "0-> \n1-> \n2-> \n";
    const std::string tail = "\n99999-> \n100000-> 99999, 0, 100000, \n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\n9-> 10, \n10-> \n11-> \n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Keeps what is written in a string whose room was made beforehand, so that
// writing into it needs no memory.
class ReservedSink : public std::streambuf {
    // Only a reference: the string must outlive the sink, and its owner must reserve the room.
    std::string& text;

    // No put area is ever set, so single characters arrive here. Returning eof would report a
    // failed write, hence not_eof.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }

public:
    explicit ReservedSink(std::string& t) : text(t) {}
};

// A line much longer than any buffer a listing might compose it in, among
// short ones, written where no memory is to be had.
TEST_F(GraphTest, ListsEveryLineWithoutMemoryToBeHad) {
    // Vertex 999 points at all 1000 ids. Their digits take 10 + 180 + 2700 = 2890 characters, the
    // separators 2000 and the prefix 6, so its line is 4896 characters long.
    const int n = 1000;
    Graph g(n, true);
    std::string longLine = std::to_string(n - 1) + "-> ";
    // The expected line grows in the same loop as the list, since entries are listed in the order
    // they were added.
    for (int id = n - 1; id >= 0; --id) {
        g.addEdge(n - 1, id);
        longLine += std::to_string(id) + ", ";
    }
    g.addEdge(1, 0);
    std::string expected = header + "0-> \n1-> 0, \n";
    for (int v = 2; v < n - 1; ++v) expected += std::to_string(v) + "-> \n";
    expected += longLine + "\n";

    std::string written;
    // Twice the expected length, so that even a listing that came out too long would fit without
    // an allocation and show up as a plain mismatch.
    written.reserve(2 * expected.size());
    ReservedSink sink(written);
    // Takes the place of the fixture's string stream, which would itself need memory as it grew.
    std::streambuf* const saved = std::cout.rdbuf(&sink);
    {
        // With a count of 0 the very first allocation fails. The inner scope ends the limit before
        // the comparison, which may need memory to report a difference.
        const AllocationLimit none(0);
        g.printAdj();
    }
    // Restores the fixture's buffer while the sink still exists; TearDown then restores the
    // original one.
    std::cout.rdbuf(saved);
    EXPECT_EQ(written, expected);
}

TEST_F(GraphTest, GraphOfNoVerticesListsTheHeaderAlone) {
    const Graph g(0, true);
    EXPECT_EQ(listing(g), header);
    EXPECT_TRUE(g.isAllocated());
}

// A rejected insertion writes its message and leaves every list as it was.
struct Rejection {
    // Also becomes the suffix of the test's name, so it must be unique in its table and made of
    // letters and digits.
    const char* name;
    int vertices;
    // A pointer to member lets one table cover both addEdge and addAdj.
    void (Graph::*insert)(int, int);
    int va, vb;
    std::string message;
    int edgesCounted;  // what the rejected call adds to edgeCount()
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Rejection& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface rather than TestWithParam because GraphTest already derives from
// ::testing::Test, and a second such base would be ambiguous.
class RejectionTest : public GraphTest, public ::testing::WithParamInterface<Rejection> {};

TEST_P(RejectionTest, WritesItsMessageAndChangesNoList) {
    const Rejection& r = GetParam();
    Graph g = directedWith(r.vertices, {});
    // Gives the duplicate cases an edge 0 to 1 to repeat. A graph of no vertices is left out,
    // since the edge would be rejected there.
    if (r.vertices > 1) g.addEdge(0, 1);
    const Lists before = listsOf(g);
    const int countBefore = g.edgeCount();
    output();

    (g.*r.insert)(r.va, r.vb);

    EXPECT_EQ(output(), r.message);
    EXPECT_EQ(listsOf(g), before);
    // For the repeated edge the count goes from 1 to 2 although the lists stay the same; the other
    // cases leave it at 1, or at 0 without vertices.
    EXPECT_EQ(g.edgeCount(), countBefore + r.edgesCounted);
}

// Five vertices give the bounds 0, 4 in the messages, and none gives 0, -1. Ids just outside the
// range, such as 5 and -1, test the limits themselves.
INSTANTIATE_TEST_SUITE_P(
    Graph, RejectionTest,
    ::testing::Values(
        Rejection{"EdgeSourceTooLarge", 5, &Graph::addEdge, 7, 2,
                  "AddEdge: edge 7, 2is out of bounds 0, 4. Abort.\n", 0},
        Rejection{"EdgeSourceNegative", 5, &Graph::addEdge, -1, 3,
                  "AddEdge: edge -1, 3is out of bounds 0, 4. Abort.\n", 0},
        Rejection{"EdgeTargetAtCount", 5, &Graph::addEdge, 2, 5,
                  "AddEdge: edge 2, 5is out of bounds 0, 4. Abort.\n", 0},
        Rejection{"EdgeInGraphOfNoVertices", 0, &Graph::addEdge, 0, 0,
                  "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n", 0},
        Rejection{"DuplicateEdgeIsStillCounted", 5, &Graph::addEdge, 0, 1,
                  "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n", 1},
        Rejection{"AdjacencySourceAtCount", 5, &Graph::addAdj, 5, 0,
                  "addAdj: edge 5, 0 is out of bounds 0, 4. Abort.\n", 0},
        Rejection{"AdjacencyTargetNegative", 5, &Graph::addAdj, 0, -2,
                  "addAdj: edge 0, -2 is out of bounds 0, 4. Abort.\n", 0},
        Rejection{"DuplicateAdjacency", 5, &Graph::addAdj, 0, 1,
                  "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n",
                  0}),
    [](const ::testing::TestParamInfo<Rejection>& info) { return info.param.name; });

// An undirected edge is offered in both directions. For 3-3 the two are the same adjacency, so the
// second is refused with a message. The count follows the edges added, 2, and not the three
// entries stored.
TEST_F(GraphTest, UndirectedEdgeIsStoredBothWaysAndSelfLoopOnce) {
    Graph g(4, false);
    g.addEdge(0, 1);
    EXPECT_EQ(output(), "");
    g.addEdge(3, 3);
    EXPECT_EQ(output(),
              "addAdj(): duplicate adjacency 3 already exists for 3. Ignorning add for 3\n");
    EXPECT_EQ(listsOf(g), (Lists{{1}, {0}, {}, {3}}));
    EXPECT_EQ(g.edgeCount(), 2);
}

// One directed graph and the lists its reversal must have, indexed by vertex.
struct Reversal {
    const char* name;
    int vertices;
    Edges edges;
    Lists reversed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Reversal& c, std::ostream* os) { *os << c.name; }

class ReversalTest : public GraphTest, public ::testing::WithParamInterface<Reversal> {};

TEST_P(ReversalTest, PointsEveryEdgeTheOtherWayAndLeavesTheSourceAlone) {
    const Reversal& r = GetParam();
    const Graph g = directedWith(r.vertices, r.edges);
    const Lists source = listsOf(g);
    output();

    // The caller owns the returned graph and must delete it.
    Graph* const grev = g.reverse();

    EXPECT_EQ(output(), "") << "a directed reversal offers no adjacency twice";
    EXPECT_EQ(listsOf(*grev), r.reversed);
    EXPECT_EQ(grev->edgeCount(), static_cast<int>(r.edges.size()));
    EXPECT_EQ(listsOf(g), source);
    delete grev;
}

// In the second case 3 to 1 is added before 0 to 1, yet vertex 1 ends with 0, 3: reversed lists
// follow the order of the source vertices, not that of insertion.
INSTANTIATE_TEST_SUITE_P(
    Graph, ReversalTest,
    ::testing::Values(
        Reversal{"NoVertices", 0, {}, {}},
        Reversal{"TargetsComeInAscendingOrder", 4, {{3, 1}, {0, 1}}, {{}, {0, 3}, {}, {}}},
        Reversal{"OneSourceTwoTargets", 3, {{0, 2}, {0, 1}}, {{}, {0}, {0}}},
        Reversal{"SelfLoopStays", 3, {{2, 2}}, {{}, {}, {2}}},
        Reversal{"Chain", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {{}, {0}, {1}, {2}, {3}}}),
    [](const ::testing::TestParamInfo<Reversal>& info) { return info.param.name; });

// Vertex 0 starts with 2, 1. The first reversal gives 1 and 2 the entry 0 each, and the second
// visits them in ascending order, so 0 ends with 1, 2.
TEST_F(GraphTest, ReversingTwiceGivesTheSourceWithSortedLists) {
    const Graph g = directedWith(3, {{0, 2}, {0, 1}, {2, 0}});
    Graph* const once = g.reverse();
    Graph* const twice = once->reverse();
    EXPECT_EQ(listsOf(*twice), (Lists{{1, 2}, {}, {0}}));
    delete twice;
    delete once;
}

TEST_F(GraphTest, UndirectedReversalKeepsTheAdjacenciesAndReportsEachRepeatedOffer) {
    Graph g(3, false);
    g.addEdge(0, 1);
    g.addEdge(2, 2);
    // Drops the message that the self-loop's second direction has just caused.
    output();

    Graph* const grev = g.reverse();

    // 0-1 is offered from both its ends; the self-loop's mirror repeats it.
    EXPECT_EQ(output(),
              "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n"
              "addAdj(): duplicate adjacency 0 already exists for 1. Ignorning add for 0\n"
              "addAdj(): duplicate adjacency 2 already exists for 2. Ignorning add for 2\n");
    EXPECT_EQ(listsOf(*grev), (Lists{{1}, {0}, {2}}));
    grev->addEdge(2, 0);
    EXPECT_EQ(listsOf(*grev), (Lists{{1, 2}, {0}, {2, 0}})) << "the result is undirected too";
    delete grev;
}

// Wherever memory runs out, the reversal gives either a whole result or, for
// its array of heads, an unallocated one, or throws; it leaves nothing else
// allocated, and the source as it was.
TEST_F(GraphTest, ReversalOutOfMemoryAtAnyAllocationLeavesNothingBehind) {
    const Graph g = directedWith(4, {{0, 2}, {0, 1}, {3, 1}, {2, 2}, {1, 3}});
    const Lists source = listsOf(g);
    // Raising the limit by one each round makes every allocation of the reversal in turn the one
    // that fails, until a round has enough for the whole result.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        // Counted after the trace is set up, because the trace may hold memory of its own until
        // the round ends.
        const long liveBefore = liveAllocations();
        Graph* grev = nullptr;
        {
            const AllocationLimit limit(allowed);
            try {
                grev = g.reverse();
            } catch (const std::bad_alloc&) {
            }
        }
        // The order matters: the pointer is still null if reverse threw, and the lists are read
        // only from an allocated graph. The limit is gone by now, so listsOf may allocate.
        const bool whole = grev != nullptr && grev->isAllocated() &&
                           listsOf(*grev) == Lists{{}, {0, 3}, {0, 2}, {1}};
        // Deleted before the count is compared, so that only leaked blocks remain; deleting null
        // does nothing.
        delete grev;
        EXPECT_EQ(liveAllocations(), liveBefore);
        EXPECT_EQ(listsOf(g), source);
        if (whole) break;
        // Ends the loop if no round ever gives a whole result.
        ASSERT_LT(allowed, 100) << "the reversal never completes";
    }
}

// Fails every write.
class FailingSink : public std::streambuf {
    // Reporting eof here, and 0 characters below, makes the stream set badbit.
    int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

// An undirected reversal writes its duplicate messages as it goes; a
// standard output that throws on a failed write stops it at the first.
TEST_F(GraphTest, ReversalStoppedByAFailedWriteLeavesNothingBehind) {
    // The two edges are distinct, so building the graph writes nothing and the first failed write
    // falls within reverse().
    Graph g(3, false);
    g.addEdge(0, 1);
    g.addEdge(1, 2);
    FailingSink failing;
    std::streambuf* const saved = std::cout.rdbuf(&failing);
    // Set after the buffer is swapped, as rdbuf also clears the stream's state; from here a failed
    // write throws std::ios_base::failure.
    std::cout.exceptions(std::ios::badbit);
    const long liveBefore = liveAllocations();
    bool failed = false;
    try {
        delete g.reverse();
    } catch (const std::ios_base::failure&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // Compared after the handler has ended, when the exception and any memory it held are gone.
    EXPECT_EQ(liveAllocations(), liveBefore);
    // The mask and the error state belong to std::cout, not to this test: left as they are, later
    // failed writes would throw and later output would be dropped.
    std::cout.exceptions(std::ios::goodbit);
    std::cout.clear();
    std::cout.rdbuf(saved);
}

TEST_F(GraphTest, CopyHasTheSameListsAndSharesNoNode) {
    Graph source(4, false);
    source.addEdge(0, 3);
    source.addEdge(0, 1);

    Graph copy(source);
    EXPECT_EQ(listsOf(copy), listsOf(source));
    EXPECT_EQ(copy.edgeCount(), 2);

    // Each graph is changed on its own, so a shared node or head would show the change in the
    // other's lists as well.
    copy.addEdge(2, 1);
    source.addEdge(3, 2);
    EXPECT_EQ(listsOf(copy), (Lists{{3, 1}, {0, 2}, {1}, {0}})) << "the copy is undirected too";
    EXPECT_EQ(listsOf(source), (Lists{{3, 1}, {0}, {3}, {0, 2}}));
}

TEST_F(GraphTest, AssignmentReplacesTheOldListsAndSurvivesSelfAssignment) {
    const Graph source = directedWith(2, {{1, 0}});
    Graph target = directedWith(5, {{0, 1}, {1, 2}, {4, 4}});

    target = source;
    EXPECT_EQ(target.vertexCount(), 2);
    EXPECT_EQ(listsOf(target), (Lists{{}, {0}}));
    EXPECT_EQ(target.edgeCount(), 1);

    Graph& alias = target;
    // Self-assignment through the alias: an operator that released its lists before copying them
    // would lose the edge 1 to 0 here.
    target = alias;
    EXPECT_EQ(listsOf(target), (Lists{{}, {0}}));

    // The edge added to the target must not appear in the source, which shows that they share no
    // list.
    target.addEdge(0, 1);
    EXPECT_EQ(listsOf(source), (Lists{{}, {0}}));

    // The target takes the source's direction too, and adds edges as it would.
    Graph becomesUndirected = directedWith(3, {});
    becomesUndirected = Graph(3, false);
    becomesUndirected.addEdge(0, 2);
    EXPECT_EQ(listsOf(becomesUndirected), (Lists{{2}, {}, {0}}));

    Graph becomesDirected(3, false);
    becomesDirected = directedWith(3, {});
    becomesDirected.addEdge(0, 2);
    EXPECT_EQ(listsOf(becomesDirected), (Lists{{2}, {}, {}}));
}

TEST_F(GraphTest, EdgeArrayConstructorAddsThePairsInOrderThroughAddEdge) {
    // Four pairs laid flat: 1-2, 0-1, 9-0 and 1-2 again. The third is out of bounds and not
    // counted, the fourth is a duplicate but counted, which makes 3.
    const std::array<int, 8> edges = {1, 2, 0, 1, 9, 0, 1, 2};
    const Graph g(3, 4, edges.data(), true);
    EXPECT_EQ(output(),
              "AddEdge: edge 9, 0is out of bounds 0, 2. Abort.\n"
              "addAdj(): duplicate adjacency 2 already exists for 1. Ignorning add for 2\n");
    EXPECT_EQ(listsOf(g), (Lists{{1}, {2}, {}}));
    EXPECT_EQ(g.edgeCount(), 3);

    // A count of 1 reads the first pair only, 1-2, and stores it both ways.
    const Graph undirected(3, 1, edges.data(), false);
    EXPECT_EQ(listsOf(undirected), (Lists{{}, {2}, {1}}));
}

TEST_F(GraphTest, EdgeArrayConstructorWithoutPairsAddsNone) {
    const std::array<int, 2> edges = {0, 1};
    // A count of zero, a negative count and a null array each have to give an empty graph with its
    // two vertices.
    for (const Graph& g : {Graph(2, 0, edges.data(), true), Graph(2, -3, edges.data(), true),
                           Graph(2, 1, nullptr, true)}) {
        EXPECT_EQ(listsOf(g), (Lists{{}, {}}));
        EXPECT_EQ(g.edgeCount(), 0);
    }
}

TEST_F(GraphTest, QueriesAnswerForEveryIdAndNullOrZeroOutOfRange) {
    const Graph g = directedWith(3, {{0, 2}, {0, 1}, {1, 1}});
    EXPECT_EQ(g.getAdjVertices(0)->id, 2);
    // Null is the answer for an empty list as well as for an id out of range, so a caller cannot
    // tell the two apart by it.
    EXPECT_EQ(g.getAdjVertices(2), nullptr);
    const std::vector<std::pair<int, int>> degrees = {{0, 2}, {1, 1}, {2, 0}, {-1, 0}, {3, 0}};
    for (const auto& d : degrees) EXPECT_EQ(g.degree(d.first), d.second) << "vertex " << d.first;
    EXPECT_EQ(g.getAdjVertices(-1), nullptr);
    EXPECT_EQ(g.getAdjVertices(3), nullptr);
    EXPECT_EQ(output(), "");
}

// Callers write Node* n = g.getAdjVertices(v) on a graph they may change, and
// get a const Node* from a const one.
static_assert(std::is_same_v<decltype(std::declval<Graph&>().getAdjVertices(0)), Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<const Graph&>().getAdjVertices(0)), const Node*>);

TEST_F(GraphTest, ChangeableAndConstGraphGiveTheSameListForEveryId) {
    Graph g = directedWith(3, {{0, 2}, {0, 1}, {1, 1}});
    for (const int v : {0, 1, 2, -1, 3}) {
        Node* const n = g.getAdjVertices(v);
        // Compares addresses: both overloads must return the same node, not an equal copy.
        // as_const selects the const overload.
        EXPECT_EQ(n, std::as_const(g).getAdjVertices(v)) << "vertex " << v;
    }
    Node* const head = g.getAdjVertices(0);
    // An assertion rather than an expectation, because the lines below dereference head.
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->id, 2);
    EXPECT_EQ(head->next->id, 1);
    EXPECT_EQ(output(), "");
}

TEST_F(GraphTest, NegativeCountGivesAnUnallocatedGraphOfNoVertices) {
    // The count of -4 is reported as 0, so the bounds check rejects every id and the listing is
    // the header alone, as for a graph made with 0. Only isAllocated() tells them apart.
    Graph g(-4, true);
    EXPECT_FALSE(g.isAllocated());
    EXPECT_EQ(g.vertexCount(), 0);
    g.addEdge(0, 0);
    EXPECT_EQ(output(), "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n");
    EXPECT_EQ(listing(g), header);
}

}  // namespace
