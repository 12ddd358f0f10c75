// A program of its own that builds on the installed graph: edges, one that is
// rejected, a walk of a list, and the reversal.
#include <graph-reversal/graph.h>

#include <iostream>

int main() {
    Graph g(3, true);
    g.addEdge(0, 2);
    g.addEdge(0, 1);
    g.addEdge(2, 1);
    g.addEdge(3, 0);

    std::cout << "0 points to";
    for (Node* n = g.getAdjVertices(0); n != nullptr; n = n->next) std::cout << ' ' << n->id;
    std::cout << '\n';

    Graph* const reversed = g.reverse();
    reversed->printAdj();
    std::cout << reversed->edgeCount() << " edges reversed\n";
    delete reversed;
    return 0;
}
