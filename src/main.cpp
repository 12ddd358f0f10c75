// The dialogue: read a vertex count and edge pairs, list the graph after each
// pair, and after a pair with a negative id list the reversed graph.
#include <iostream>
#include <limits>

#include "graph.h"

namespace {

// Two graphs of this many vertices need 1.6 GB for their arrays of heads.
const int maxVertexCount = 100000000;

// What getIntegerInput returns once the input has ended: a negative id, so
// that the pairs end there as they do on the end marker.
const int endOfInput = -1;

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

int main() {
    // Unsynchronised with C's stdio, which the program does not use, std::cout
    // keeps its own buffer, which each std::endl writes out in one call.
    // std::cin stays tied to it, so a prompt is written before every read.
    std::ios::sync_with_stdio(false);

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
        std::cout << "Not enough memory for a graph of " << N << " nodes. Abort." << std::endl;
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
        g.addEdge(x, y);
        g.printAdj();
    }

    std::cout << "\n\n\nReady to reverse the graph" << std::endl;
    Graph* const myReverseGraph = g.reverse();
    if (!myReverseGraph->isAllocated()) {
        std::cout << "Not enough memory to reverse a graph of " << N << " nodes. Abort."
                  << std::endl;
        delete myReverseGraph;
        return 1;
    }
    myReverseGraph->printAdj();
    delete myReverseGraph;

    // Every line has been flushed, so a failed write shows in the stream's state.
    return std::cout.good() ? 0 : 1;
}
