// The dialogue: read a vertex count and edge pairs, list the graph after each
// pair, and after a pair with a negative id list the reversed graph.
#include <csignal>
#include <iostream>
#include <limits>
#include <new>

#include "graph.h"

namespace {

// Two graphs of this many vertices need 1.6 GB for their arrays of heads.
const int maxVertexCount = 100000000;

// What getIntegerInput returns once the input has ended: a negative id, so
// that the pairs end there as they do on the end marker.
const int endOfInput = -1;

// The one line that ends the program when memory runs out: what it had no
// memory for ("for a graph", "to add an edge to a graph", "to reverse a
// graph") and the graph's count.
void sayNoMemory(const char* what, int N) {
    std::cout << "Not enough memory " << what << " of " << N << " nodes. Abort." << std::endl;
}

}  // namespace

// Reads one integer, asking again after anything that is not one.
int getIntegerInput() {
    int num = 0;
    std::cin >> num;
    while (std::cin.fail()) {
        // A read error (a closed descriptor, a directory) sets badbit without
        // eofbit; either way, asking again could never succeed.
        if (std::cin.eof() || std::cin.bad()) return endOfInput;
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        std::cout << "That's not an integer - please try again: ";
        std::cin >> num;
    }
    return num;
}

// The dialogue itself; returns the exit status. A write that fails throws
// out of it.
int dialogue() {
    std::cout << "Directed Graphs - Graph Reversal (Solution) \n";
    std::cout << "You can copy/paste example: 5 0 1 1 2 2 3 3 4 -1 -1" << std::endl;

    // A count that is not a number leaves N at 0 and the stream failed; the
    // first getIntegerInput clears it.
    int N = 5;
    std::cout << " How many nodes do you want in your graph(ex: 5)? ";
    std::cin >> N;
    if (N < 0 || N > maxVertexCount) {
        std::cout << "The number of nodes must be from 0 to " << maxVertexCount << ", not " << N
                  << ". Abort." << std::endl;
        return 1;
    }
    std::cout << "NOTE: All vertex IDs must be from zero to " << N - 1 << " (inclusive)"
              << std::endl;

    const bool isDirected = true;
    Graph g(N, isDirected);
    if (!g.isAllocated()) {
        sayNoMemory("for a graph", N);
        return 1;
    }
    std::cout << "Enter pairs of ids, or any negative pair of values when done entering pairs"
              << std::endl;

    for (;;) {
        std::cout << "\nEnter 2 vertex IDs (an edge pair), each between 0 and " << N - 1
                  << " (separated by a space, then return): ";
        const int x = getIntegerInput();
        const int y = getIntegerInput();
        if (x < 0 || y < 0) break;
        // The line stands where addEdge's own messages do, after the prompt.
        try {
            g.addEdge(x, y);
        } catch (const std::bad_alloc&) {
            sayNoMemory("to add an edge to a graph", N);
            return 1;
        }
        g.printAdj();
    }

    std::cout << "\n\n\nReady to reverse the graph" << std::endl;
    Graph* myReverseGraph = nullptr;
    try {
        myReverseGraph = g.reverse();
    } catch (const std::bad_alloc&) {
        // reverse has released what it made
    }
    if (myReverseGraph == nullptr || !myReverseGraph->isAllocated()) {
        sayNoMemory("to reverse a graph", N);
        delete myReverseGraph;
        return 1;
    }
    try {
        myReverseGraph->printAdj();
    } catch (...) {
        delete myReverseGraph;
        throw;
    }
    delete myReverseGraph;
    return 0;
}

int main() {
#ifdef SIGXFSZ
    // Past a limit on the file's size a write then fails (EFBIG) as on a full
    // disk, instead of the signal killing the program. Should this fail, the
    // signal ends the program as it always did.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
    // The program stops at the first write that fails, wherever it is:
    // writing on into nothing could go on for as long as the input does.
    // std::cin stays tied to std::cout, so every prompt is written before a
    // read, and every std::endl writes its line out at once. The streams stay
    // synchronised with C's stdio: unsynchronising them asks for their
    // buffers there and then, and leaves them broken when there is no memory
    // for one, where stdio's own buffer is had at the first write, or done
    // without.
    std::cout.exceptions(std::ios::badbit);
    try {
        return dialogue();
    } catch (const std::ios_base::failure&) {
        return 1;  // standard output is gone: there is no one left to tell
    } catch (const std::bad_alloc&) {
        return 1;  // the same, where there was not even memory for the failure's exception
    }
}
