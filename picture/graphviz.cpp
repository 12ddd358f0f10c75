#include "graphviz.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

namespace picture {

namespace {

// cgraph takes its strings as char* but only reads and copies them: each
// call gets a copy of its own to take.
class WritableCopy {
    std::string text;

public:
    explicit WritableCopy(const std::string& t) : text(t) {}
    operator char*() { return text.data(); }
};

// The threads of this process, or 0 when they cannot be counted.
int threadCount() {
    std::error_code error;
    std::filesystem::directory_iterator task("/proc/self/task", error);
    int count = 0;
    for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) ++count;
    return error ? 0 : count;
}

}  // namespace

bool Graphviz::readyToFork() const {
    // Synchronously, where pango would start fontconfig in a thread of its own.
    if (FcInit() == FcFalse) return false;
    // The two layout plugins, of which an installation may lack one.
    bool laidOut = false;
    for (const char* engine : {"dot", "neato"}) {
        const Cgraph g("start");
        declareLook(g);
        Cgraph::set(g.node("0"), "label", "0");
        const LaidOut start(*this, g, engine);
        laidOut = (start.ok() && rendered(*this, g, "dot")) || laidOut;
    }
    if (!laidOut) return false;
    // pango's threads end once their work is done: a moment, unless the
    // machine is loaded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadCount() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threadCount() == 1;
}

bool Graphviz::renders(const std::string& format) const {
    int count = 0;
    char** const devices = gvPluginList(context, "device", &count, nullptr);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || format == devices[i];
        std::free(devices[i]);
    }
    std::free(devices);
    return found;
}

Cgraph::Cgraph(const std::string& name) : graph(agopen(WritableCopy(name), Agdirected, nullptr)) {}

Agnode_t* Cgraph::node(const std::string& name) const {
    return agnode(graph, WritableCopy(name), 1);
}

Agedge_t* Cgraph::edge(Agnode_t* tail, Agnode_t* head) const {
    return agedge(graph, tail, head, nullptr, 1);
}

Agedge_t* Cgraph::twin(Agnode_t* tail, Agnode_t* head, std::size_t index) const {
    return agedge(graph, tail, head, WritableCopy(std::to_string(index)), 1);
}

Agedge_t* Cgraph::find(Agnode_t* tail, Agnode_t* head) const {
    return agedge(graph, tail, head, nullptr, 0);
}

void Cgraph::declare(int kind, const std::string& name, const std::string& value) const {
    agattr(graph, kind, WritableCopy(name), WritableCopy(value));
}

void Cgraph::set(void* object, const std::string& name, const std::string& value) {
    agsafeset(object, WritableCopy(name), WritableCopy(value), WritableCopy(""));
}

std::string Cgraph::valueOf(void* object, const std::string& name) {
    const char* const value = agget(object, WritableCopy(name));
    return value != nullptr ? value : "";
}

void declareLook(const Cgraph& g) {
    g.declare(AGNODE, "fontname", "Helvetica");
    g.declare(AGNODE, "fontsize", "22");  // the most that leaves the ellipses at their least
    g.declare(AGEDGE, "arrowsize", std::to_string(arrowSize));
}

double edgeWidthAt(double scale) {
    // Pixels that an edge is at least wide on the screen, and the points it
    // is at most wide in the drawing, past which a large graph's edges would
    // hide one another.
    const double edgePixels = 1.6;
    const double widestEdge = 4;
    return std::clamp(edgePixels / scale, 1.0, widestEdge);
}

double arrowheadAt(double scale) {
    return std::max(arrowLength, arrowheadWidths * edgeWidthAt(scale));
}

std::optional<std::string> rendered(const Graphviz& graphviz, const Cgraph& g, const char* format) {
    char* data = nullptr;
    unsigned int length = 0;
    const bool ok = gvRenderData(graphviz.get(), g.get(), format, &data, &length) == 0;
    std::optional<std::string> text;
    if (ok && data != nullptr && length > 0) text = std::string(data, length);
    if (data != nullptr) gvFreeRenderData(data);
    return text;
}

std::string inches(double points) { return std::to_string(points / pointsPerInch); }

std::string posOf(Point p) {
    std::ostringstream text;
    text << p.x << ',' << p.y;
    return text.str();
}

std::string posOf(const Route& route) {
    std::ostringstream pos;
    const char* separator = "";
    for (const Point& p : route) {
        pos << separator << posOf(p);
        separator = " ";
    }
    return pos.str();
}

std::string posWithArrowhead(const Route& route, double length) {
    const Route cut = cutForArrowhead(route, length);
    if (cut.empty()) return "";
    std::ostringstream pos;
    pos << "e," << posOf(route.back());
    for (const Point& p : cut) pos << ' ' << posOf(p);
    return pos.str();
}

std::vector<double> numbersOf(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    double value = 0;
    while (in >> value) {
        values.push_back(value);
        in.ignore(1);  // the comma
    }
    return values;
}

Route routeOf(const std::string& pos) {
    Route route;
    std::istringstream in(pos.substr(0, pos.find(';')));  // the first curve, if there are more
    for (std::string token; in >> token;) {
        const std::vector<double> at = numbersOf(token);
        if (at.size() == 2) route.push_back({at[0], at[1]});
    }
    return route;
}

}  // namespace picture
