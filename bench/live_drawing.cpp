// The live drawing beside today's layouts, on the same graphs: the faults of
// each final drawing, the size it is shown at in the page's pane (a label's
// pixels at 1024x768) and the arrowheads that overlap; then the time of each
// live draw of a session at 60 vertices and 150 pairs, pair after pair, its
// median and its worst.
//
// Usage: build-bench/bench/live_drawing_bench [RUNS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixed_places.h"
#include "graphviz.h"
#include "layout.h"
#include "live_drawing.h"

namespace {

using picture::Dialogue;
using picture::Figure;
using picture::Pair;

// The dialogue of `pairs` on `count` vertices, a pair typed again marked as
// the program marks it.
Dialogue dialogueOf(int count, const std::vector<std::pair<int, int>>& pairs) {
    Dialogue dialogue;
    dialogue.vertexCount = count;
    std::set<std::pair<int, int>> added;
    for (const auto& [from, to] : pairs) {
        const bool again = !added.insert({from, to}).second;
        dialogue.pairs.push_back(
            {again ? Pair::Outcome::duplicate : Pair::Outcome::added, from, to, 0});
    }
    dialogue.reversed = true;
    return dialogue;
}

// The pairs of bench/dialogue.sh: MINSTD from 1.
Dialogue benchDialogue(int count, int pairs) {
    std::vector<std::pair<int, int>> drawn;
    unsigned long long x = 1;
    for (int i = 0; i < pairs; ++i) {
        x = x * 48271 % 2147483647;
        const int from = static_cast<int>(x % static_cast<unsigned>(count));
        x = x * 48271 % 2147483647;
        drawn.emplace_back(from, static_cast<int>(x % static_cast<unsigned>(count)));
    }
    return dialogueOf(count, drawn);
}

// Two route ends at one vertex nearer than an arrowhead's base is wide.
int overlappingEnds(const Figure& figure, const Dialogue& dialogue) {
    std::vector<std::vector<picture::Point>> ends(figure.at.size());
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        const picture::Route& route = figure.routes[k];
        if (route.size() < 4) continue;
        ends[static_cast<std::size_t>(dialogue.pairs[k].from)].push_back(route.front());
        ends[static_cast<std::size_t>(dialogue.pairs[k].to)].push_back(route.back());
    }
    int count = 0;
    for (const auto& round : ends)
        for (std::size_t i = 0; i < round.size(); ++i)
            for (std::size_t j = i + 1; j < round.size(); ++j)
                count += std::hypot(round[i].x - round[j].x, round[i].y - round[j].y) <
                                 picture::arrowLength - 0.5
                             ? 1
                             : 0;
    return count;
}

void compare(const char* name, const Dialogue& dialogue) {
    const picture::Graphviz graphviz;
    const picture::Budget budget{std::chrono::seconds(4), std::chrono::seconds(120),
                                 std::size_t{64} << 20};
    picture::Isolated routings;
    const auto today =
        picture::layOut(graphviz, dialogue, picture::sizeOf(dialogue), budget, routings);
    Figure live = picture::placesFor(dialogue.vertexCount);
    picture::routeOnPlaces(live, dialogue);
    const auto row = [&](const std::string& which, const Figure& figure) {
        std::cout << std::left << std::setw(14) << name << std::setw(7) << which << std::right
                  << std::setw(4) << picture::faultCount(figure, dialogue) << " faults "
                  << std::setw(4) << overlappingEnds(figure, dialogue)
                  << " overlapping ends  scale " << std::fixed << std::setprecision(2)
                  << picture::paneScale(figure) << "  label " << std::setprecision(1)
                  << 22 * picture::paneScale(figure) << " px\n";
    };
    if (today) row(today->engine, *today);
    row("live", live);
}

double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time used so far by this process and the children it waited
// for, in milliseconds: a loaded machine stretches the clock, not this.
double processorMilliseconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

void printSpread(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::cout << what << ": median " << std::fixed << std::setprecision(0)
              << values[values.size() / 2] << " ms, worst " << values.back() << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::stoi(argv[1]) : 1;
    compare("Example5", dialogueOf(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
    compare("Six", dialogueOf(6, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}}));
    compare("Bench12/25", benchDialogue(12, 25));
    compare("Bench30/60", benchDialogue(30, 60));
    compare("Bench60/150", benchDialogue(60, 150));

    // Each prefix of the session drawn as the live view draws it.
    const Dialogue whole = benchDialogue(60, 150);
    std::vector<double> times;
    std::vector<double> processor;
    for (int run = 0; run < runs; ++run) {
        picture::LiveDrawing drawing(whole.vertexCount);
        Dialogue typed = whole;
        for (std::size_t k = 1; k <= whole.pairs.size(); ++k) {
            typed.pairs.assign(whole.pairs.begin(),
                               whole.pairs.begin() + static_cast<std::ptrdiff_t>(k));
            std::string svg;
            const auto start = std::chrono::steady_clock::now();
            const double used = processorMilliseconds();
            const std::string problem = drawing.draw(typed, svg);
            times.push_back(milliseconds(std::chrono::steady_clock::now() - start));
            processor.push_back(processorMilliseconds() - used);
            if (!problem.empty() || !drawing.note().empty()) {
                std::cout << "draw " << k << ": " << problem << drawing.note() << '\n';
                return 1;
            }
        }
    }
    std::cout << "live draws at 60/150, pair after pair, " << times.size() << " of them\n";
    printSpread("  on the clock", times);
    printSpread("  in processor time", processor);

    // Past the routed sizes: one draw of the whole session, straight.
    for (const auto& [count, pairs] : {std::pair{150, 400}, std::pair{2000, 20000}}) {
        const Dialogue large = benchDialogue(count, pairs);
        picture::LiveDrawing drawing(count);
        std::string svg;
        const auto start = std::chrono::steady_clock::now();
        const std::string problem = drawing.draw(large, svg);
        std::cout << "live draw at " << count << '/' << pairs << ": " << std::setprecision(0)
                  << milliseconds(std::chrono::steady_clock::now() - start) << " ms, " << svg.size()
                  << " bytes" << (problem.empty() ? "" : ", failed: ") << problem << '\n';
    }
}
