// A graph of a fixed number of vertices, numbered from 0, each with a singly
// linked list of the vertices it points to, kept in the order they were added.
// Rejected insertions write a one-line message to standard output and leave
// the graph as it was; nothing here returns a status. Nothing throws but what
// the standard library throws through it: std::bad_alloc when a node cannot
// be made, and a write to standard output set to throw on failure. Either
// leaves the list being added to as it was and releases whatever was made
// for it; in an undirected graph, an edge whose mirrored adjacency throws
// keeps its first one, uncounted.
#ifndef GRAPH_H
#define GRAPH_H

#include <array>
#include <charconv>
#include <cstddef>
#include <iostream>
#include <new>
#include <utility>

// One entry of an adjacency list.
struct Node {
    int id;
    Node* next;

    explicit Node(int _id) : id(_id), next(nullptr) {}
};

// Owns its array of list heads and every Node in its lists.
class Graph {
    Node** adj = nullptr;  // one list head per vertex; null while a list is empty
    int p_edgeCount = 0;   // addEdge calls that passed the bounds test
    int p_vertexCount = 0;
    bool isDirected = false;  // when false, every edge is stored both ways

    bool inBounds(int v) const { return v >= 0 && v < vertexCount(); }

    static constexpr std::size_t maxIdLength = 11;                  // "-2147483648"
    static constexpr std::size_t maxEntryLength = maxIdLength + 2;  // and ", "
    static constexpr std::size_t lineBufferSize = 4096;

    // Writes id in decimal, as the stream would, and then ", " at `at`, and
    // returns the end: a listing is mostly made of these.
    static char* putEntry(char* at, int id) {
        char* end = std::to_chars(at, at + maxIdLength, id).ptr;
        *end++ = ',';
        *end++ = ' ';
        return end;
    }

public:
    // A graph of N vertices and no edges. Should the array of heads not be
    // created (N below 0, or no memory for it), the graph has 0 vertices and
    // isAllocated() is false.
    // N is tested first because g++ throws on a negative size even with nothrow.
    Graph(int N, bool _isDirected)
        : adj(N < 0 ? nullptr : new (std::nothrow) Node*[N]()),
          p_vertexCount(adj != nullptr ? N : 0),
          isDirected(_isDirected) {}

    // A graph of N vertices with the E pairs (edges[0], edges[1]),
    // (edges[2], edges[3]), ... added in order by addEdge.
    Graph(int N, int E, const int* edges, bool _isDirected) : Graph(N, _isDirected) {
        if (edges == nullptr) return;
        for (int e = 0; e < E; ++e, edges += 2) addEdge(edges[0], edges[1]);
    }

    // A deep copy: the same lists in the same order, sharing no Node.
    Graph(const Graph& other) : Graph(other.p_vertexCount, other.isDirected) {
        if (!isAllocated()) return;
        for (int v = 0; v < p_vertexCount; ++v) {
            Node** link = &adj[v];
            for (const Node* n = other.adj[v]; n != nullptr; n = n->next) {
                *link = new Node(n->id);
                link = &(*link)->next;
            }
        }
        p_edgeCount = other.p_edgeCount;
    }

    // Copy, then swap: safe on self-assignment, and the old nodes are released
    // with the temporary.
    Graph& operator=(const Graph& other) {
        Graph copy(other);
        std::swap(adj, copy.adj);
        std::swap(p_edgeCount, copy.p_edgeCount);
        std::swap(p_vertexCount, copy.p_vertexCount);
        std::swap(isDirected, copy.isDirected);
        return *this;
    }

    ~Graph() {
        for (int v = 0; v < p_vertexCount; ++v) {
            Node* n = adj[v];
            while (n != nullptr) {
                Node* const next = n->next;
                delete n;
                n = next;
            }
        }
        delete[] adj;
    }

    bool isAllocated() const { return adj != nullptr; }

    int vertexCount() const { return p_vertexCount; }

    int edgeCount() const { return p_edgeCount; }

    // The first entry of v's list; null when it is empty or v is out of range.
    // As with a standard container, a graph that may be changed gives the
    // node itself, a const one a pointer that cannot change it.
    Node* getAdjVertices(int v) { return inBounds(v) ? adj[v] : nullptr; }
    const Node* getAdjVertices(int v) const { return inBounds(v) ? adj[v] : nullptr; }

    // The number of entries in v's list; 0 when v is out of range.
    int degree(int v) const {
        int d = 0;
        for (const Node* n = getAdjVertices(v); n != nullptr; n = n->next) ++d;
        return d;
    }

    // Appends vb to the list of va, unless either is out of range or vb is
    // already there.
    void addAdj(int va, int vb) {
        if (!inBounds(va) || !inBounds(vb)) {
            std::cout << "addAdj: edge " << va << ", " << vb << " is out of bounds 0, "
                      << vertexCount() - 1 << ". Abort." << std::endl;
            return;
        }
        // One walk finds a duplicate and the tail: link ends as the null
        // pointer past the last entry, which the new node replaces.
        Node** link = &adj[va];
        for (; *link != nullptr; link = &(*link)->next) {
            if ((*link)->id == vb) {
                std::cout << "addAdj(): duplicate adjacency " << vb << " already exists for " << va
                          << ". Ignorning add for " << vb << std::endl;
                return;
            }
        }
        *link = new Node(vb);
    }

    void addEdge(int va, int vb) {
        if (!inBounds(va) || !inBounds(vb)) {
            std::cout << "AddEdge: edge " << va << ", " << vb << "is out of bounds 0, "
                      << vertexCount() - 1 << ". Abort." << std::endl;
            return;
        }
        addAdj(va, vb);
        if (!isDirected) addAdj(vb, va);
        ++p_edgeCount;
    }

    // Writes a header, then one line per vertex: its id, "-> ", and each
    // entry of its list followed by ", ". A line is composed in a buffer of
    // fixed size and written whole, or a buffer at a time when it is longer:
    // one insertion per line instead of one per number, and no memory to ask
    // for, so that a graph that could be made can always be listed.
    void printAdj() const {
        std::cout << "\nAdjacencies: All Vertices and their respective adj lists:" << std::endl;
        std::array<char, lineBufferSize> buffer{};  // one buffer for every line
        char* const start = buffer.data();
        // Past this point the next entry might not fit.
        const char* const full = start + lineBufferSize - maxEntryLength;
        for (int v = 0; v < vertexCount(); ++v) {
            char* end = std::to_chars(start, start + maxIdLength, v).ptr;
            *end++ = '-';
            *end++ = '>';
            *end++ = ' ';
            for (const Node* n = adj[v]; n != nullptr; n = n->next) {
                if (end > full) {
                    std::cout.write(start, end - start);
                    end = start;
                }
                end = putEntry(end, n->id);
            }
            std::cout.write(start, end - start) << std::endl;
        }
    }

    // A new graph, owned by the caller, in which every edge u -> v of this
    // one is v -> u. Walking the sources in ascending order and appending
    // leaves each list of a directed result in ascending order.
    Graph* reverse() const {
        Graph* grev = new Graph(p_vertexCount, isDirected);
        if (!grev->isAllocated()) return grev;  // the caller tests it, as for any graph
        try {
            for (int va = 0; va < p_vertexCount; ++va)
                for (const Node* n = adj[va]; n != nullptr; n = n->next) grev->addEdge(n->id, va);
        } catch (...) {
            delete grev;  // no one else holds it, and half a reversal is of no use
            throw;
        }
        return grev;
    }
};

#endif
