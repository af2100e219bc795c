// Grid A* on a 256 x 256 map with 20 % of its cells blocked (fixed seed), 1 000 random
// solvable queries: our AStar against the Boost Graph Library's astar_search on the same
// grid, costs and heuristic, in one run. Prints the median and 99th percentile per query and
// the speed ratio, then runs the same work as Google Benchmark cases with counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/nav/astar.hpp"
#include "platform/nav/nav_grid.hpp"

#ifdef TW_HAVE_BOOST_GRAPH
// GCC 12 sees a false maybe-uninitialized inside Boost's edge iterator when it inlines it here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/property_map/property_map.hpp>
#endif

namespace {

constexpr int kSide = 256;
constexpr int kQueries = 1000;
constexpr double kBlockedShare = 0.20;
// Fixed, so that each run searches the same map with the same queries.
constexpr std::uint64_t kSeed = 0x7077e3u;

// A small generator of its own gives the same numbers with any standard library, which the
// standard distributions do not promise. The state wraps at 64 bits by design.
struct SplitMix {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Returns 0 to n - 1; n must be positive. The modulo's bias is negligible for the ranges used
  // here, 65536 at most.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

struct Query {
  int start, goal;
};

// Queries hold cell indices, which are also the vertex numbers of the Boost graph. reference_cost
// stays empty until main's first pass fills it, and has to be filled before Boost's costs are
// compared.
struct World {
  tw::NavGrid grid{tw::NavGridDef{.origin = {}, .width = kSide, .height = kSide, .cell_size = 1}};
  std::vector<Query> queries;
  std::vector<float> reference_cost;  // our cost per query, to check Boost against
};

// Exactly 20 % of the cells blocked, chosen by a seeded shuffle.
void build_map(World& w) {
  const int n = kSide * kSide;
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  SplitMix r{kSeed};
  for (int i = n - 1; i > 0; --i)
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(r.below(i + 1))]);
  // 65536 * 0.20 = 13107.2, rounded to 13107. The first entries of a permutation are distinct, so
  // no cell is blocked twice and the count is exact.
  const int blocked = static_cast<int>(std::lround(n * kBlockedShare));
  for (int i = 0; i < blocked; ++i) {
    tw::NavCell c = w.grid.cell_of_index(order[static_cast<std::size_t>(i)]);
    w.grid.set_blocked(c.x, c.y, true);
  }
}

// Moves are symmetric (a diagonal needs the same two side cells either way), so a flood fill
// by the search's own rules labels what each cell can reach.
std::vector<int> label_regions(const tw::NavGrid& g) {
  // -1 means blocked or not reached yet; once the scan ends, only blocked cells still have it.
  // Border cells ask about neighbours outside the map, so the fill relies on blocked() being true
  // there before index() is called.
  std::vector<int> label(static_cast<std::size_t>(g.cell_count()), -1);
  std::vector<int> stack;
  int next = 0;
  for (int i = 0; i < g.cell_count(); ++i) {
    tw::NavCell c0 = g.cell_of_index(i);
    if (g.blocked(c0) || label[static_cast<std::size_t>(i)] >= 0) continue;
    label[static_cast<std::size_t>(i)] = next;
    stack.push_back(i);
    while (!stack.empty()) {
      tw::NavCell c = g.cell_of_index(stack.back());
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || g.blocked(c.x + dx, c.y + dy)) continue;
          // The Boost constructor applies the same corner rule; the two must change together, or
          // queries labelled solvable could fail there.
          if (dx != 0 && dy != 0 && (g.blocked(c.x + dx, c.y) || g.blocked(c.x, c.y + dy))) continue;
          int j = g.index(c.x + dx, c.y + dy);
          if (label[static_cast<std::size_t>(j)] < 0) {
            // Labelled when pushed, not when popped, so each cell enters the stack once.
            label[static_cast<std::size_t>(j)] = next;
            stack.push_back(j);
          }
        }
      }
    }
    ++next;
  }
  return label;
}

void pick_queries(World& w) {
  std::vector<int> label = label_regions(w.grid);
  // A seed different from the map's, so the queries do not replay the numbers of the shuffle.
  SplitMix r{kSeed ^ 0xABCDEFu};
  while (static_cast<int>(w.queries.size()) < kQueries) {
    int s = r.below(w.grid.cell_count()), g = r.below(w.grid.cell_count());
    // A blocked start has a negative label and is refused directly; a blocked goal then fails the
    // comparison, since the start's label is 0 or more. Repeated pairs are allowed.
    if (s == g || label[static_cast<std::size_t>(s)] < 0 ||
        label[static_cast<std::size_t>(s)] != label[static_cast<std::size_t>(g)])
      continue;
    w.queries.push_back({s, g});
  }
}

// Built on the first call and shared afterwards. main() calls it before timing anything, so
// building the map is in no figure.
World& world() {
  static World w = [] {
    World v;
    build_map(v);
    pick_queries(v);
    return v;
  }();
  return w;
}

struct Stats {
  double median_us = 0, p99_us = 0, mean_us = 0;
};

// Takes a copy because it sorts, which loses the link between a time and its query. The input must
// not be empty.
Stats stats_of(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  Stats s;
  // For 1000 times this is the element at 500, the upper of the two middle ones.
  s.median_us = t[t.size() / 2];
  // Nearest rank: for 1000 times, ceil(990) - 1 = 989, which leaves ten slower queries above it.
  s.p99_us = t[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(t.size()))) - 1];
  double sum = 0;
  for (double v : t) sum += v;
  s.mean_us = sum / static_cast<double>(t.size());
  return s;
}

template <class Fn>
std::vector<double> time_each(Fn&& run_query) {
  // Allocated up front and written after the second clock reading, so each span holds the query
  // alone.
  std::vector<double> us(kQueries);
  for (int i = 0; i < kQueries; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run_query(i);
    auto t1 = std::chrono::steady_clock::now();
    us[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  return us;
}

// ---- ours ----

struct Ours {
  tw::AStar astar{tw::AStarDef{.max_expanded = 0, .smooth = false}};
  std::vector<int> path;
  // Adds up over runs; whoever wants an average sets it to 0 first.
  long long expanded = 0;
  bool run(const Query& q) {
    bool ok = astar.find_path_cells(world().grid, q.start, q.goal, path);
    expanded += astar.last_expanded();
    return ok;
  }
};

// One searcher for main() and the benchmark case, so the latter starts with it already warmed.
Ours& ours() {
  static Ours o;
  return o;
}

// Filled by main() before the registered cases run, because those copy the figures into their
// counters.
Stats g_ours, g_boost;
bool g_have_boost = false;

#ifdef TW_HAVE_BOOST_GRAPH
// ---- Boost: an explicit graph holding the same moves and costs ----

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// Estimates the cost left on an empty grid, with diagonals first. For 3 columns and 5 rows: 5 +
// 0.414 * 3 = 6.24, the same as three diagonals and two straight moves. Blocked cells can only
// lengthen a path, so it does not overestimate. Vertex numbers must equal row * width + column.
class Octile : public boost::astar_heuristic<BoostGraph, float> {
 public:
  Octile(int goal, int width) : gx_(goal % width), gy_(goal / width), w_(width) {}
  float operator()(BoostVertex v) const {
    int dx = std::abs(static_cast<int>(v) % w_ - gx_), dy = std::abs(static_cast<int>(v) / w_ - gy_);
    int lo = std::min(dx, dy), hi = std::max(dx, dy);
    return static_cast<float>(hi) + (1.41421356f - 1.0f) * static_cast<float>(lo);
  }

 private:
  int gx_, gy_, w_;
};

// Thrown to leave astar_search, which otherwise goes on until its queue is empty.
struct FoundGoal {};

class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(BoostVertex goal) : goal_(goal) {}
  // Called when a vertex leaves the queue. With this heuristic its distance is final by then,
  // whereas on first discovery a cheaper way could still turn up.
  void examine_vertex(BoostVertex u, const BoostGraph&) {
    if (u == goal_) throw FoundGoal{};
  }

 private:
  BoostVertex goal_;
};

struct Boost {
  BoostGraph graph;
  // Property storage is kept between searches, as ours is; astar_search still
  // initialises every vertex on each call, which is how the library's entry point works.
  std::vector<BoostVertex> pred;
  std::vector<float> dist, rank;
  std::vector<boost::default_color_type> color;

  // Blocked cells stay in the graph as vertices without edges, which keeps vertex numbers equal to
  // cell indices. Edges are directed, and each open cell adds its own outgoing moves, so both
  // directions of a move are present.
  Boost() {
    const tw::NavGrid& g = world().grid;
    graph = BoostGraph(static_cast<std::size_t>(g.cell_count()));
    for (int i = 0; i < g.cell_count(); ++i) {
      tw::NavCell c = g.cell_of_index(i);
      if (g.blocked(c)) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || g.blocked(c.x + dx, c.y + dy)) continue;
          bool diag = dx != 0 && dy != 0;
          if (diag && (g.blocked(c.x + dx, c.y) || g.blocked(c.x, c.y + dy))) continue;
          boost::add_edge(static_cast<BoostVertex>(i), static_cast<BoostVertex>(g.index(c.x + dx, c.y + dy)),
                          diag ? 1.41421356f : 1.0f, graph);
        }
      }
    }
    const std::size_t n = boost::num_vertices(graph);
    // The search gets raw pointers to these arrays, so they need a slot for every vertex
    // beforehand.
    pred.resize(n);
    dist.resize(n);
    rank.resize(n);
    color.resize(n);
  }

  // Returns the path cost, or -1 when the goal was not reached.
  float run(const Query& q) {
    const BoostVertex s = static_cast<BoostVertex>(q.start), t = static_cast<BoostVertex>(q.goal);
    try {
      boost::astar_search(graph, s, Octile(q.goal, kSide),
                          boost::predecessor_map(pred.data())
                              .distance_map(dist.data())
                              .rank_map(rank.data())
                              .color_map(color.data())
                              .visitor(StopAtGoal(t)));
    } catch (const FoundGoal&) {
      // The normal way out for a solvable query; the cost of the throw is part of Boost's time.
      return dist[t];
    }
    return -1;
  }
};

Boost& boost_side() {
  static Boost b;
  return b;
}
#endif

void BM_TwAStar(benchmark::State& state) {
  const World& w = world();
  Ours& o = ours();
  std::size_t i = 0;
  // The library may call this function several times while it settles on an iteration count, so
  // the total restarts to match runs.
  o.expanded = 0;
  long long runs = 0;
  for (auto _ : state) {
    bool ok = o.run(w.queries[i]);
    benchmark::DoNotOptimize(ok);
    i = (i + 1) % w.queries.size();
    ++runs;
  }
  state.counters["expanded_per_query"] = static_cast<double>(o.expanded) / static_cast<double>(runs);
  // These two come from main()'s pass over the queries, not from this loop.
  state.counters["median_us"] = g_ours.median_us;
  state.counters["p99_us"] = g_ours.p99_us;
}
BENCHMARK(BM_TwAStar)->Unit(benchmark::kMicrosecond);

void BM_TwAStarSmoothedWorld(benchmark::State& state) {
  const World& w = world();
  // A separate searcher, so smoothing does not touch the settings of ours(). The timed part also
  // includes turning cell indices into world points.
  tw::AStar a({.max_expanded = 0, .smooth = true});
  std::vector<tw::Vec2> pts;
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = w.queries[i];
    bool ok = a.find_path(w.grid, w.grid.cell_center(w.grid.cell_of_index(q.start)),
                          w.grid.cell_center(w.grid.cell_of_index(q.goal)), pts);
    benchmark::DoNotOptimize(ok);
    i = (i + 1) % w.queries.size();
  }
}
BENCHMARK(BM_TwAStarSmoothedWorld)->Unit(benchmark::kMicrosecond);

#ifdef TW_HAVE_BOOST_GRAPH
void BM_BoostAStar(benchmark::State& state) {
  const World& w = world();
  Boost& b = boost_side();
  std::size_t i = 0;
  for (auto _ : state) {
    float c = b.run(w.queries[i]);
    benchmark::DoNotOptimize(c);
    i = (i + 1) % w.queries.size();
  }
  state.counters["median_us"] = g_boost.median_us;
  state.counters["p99_us"] = g_boost.p99_us;
}
BENCHMARK(BM_BoostAStar)->Unit(benchmark::kMicrosecond);
#endif

void print(const char* name, const Stats& s) {
  std::printf("%-22s median %8.2f us   p99 %8.2f us   mean %8.2f us\n", name, s.median_us, s.p99_us, s.mean_us);
}

}  // namespace

int main(int argc, char** argv) {
  tw::log_set_echo(true);
  World& w = world();
  std::printf("map %d x %d, %d blocked cells (%.1f %%), %d solvable queries\n", kSide, kSide, w.grid.blocked_count(),
              100.0 * w.grid.blocked_count() / w.grid.cell_count(), kQueries);

  // Warm both sides once over every query, then time each query of a second pass.
  Ours& o = ours();
  w.reference_cost.resize(kQueries);
  int failures = 0;
  for (int i = 0; i < kQueries; ++i) {
    if (!o.run(w.queries[static_cast<std::size_t>(i)])) ++failures;
    // Read straight after each run, before the next search replaces it.
    w.reference_cost[static_cast<std::size_t>(i)] = o.astar.last_cost();
  }
  // Drops the warm-up's count, so the average below covers the timed pass alone.
  o.expanded = 0;
  g_ours = stats_of(time_each([&](int i) { o.run(w.queries[static_cast<std::size_t>(i)]); }));
  std::printf("ours: %d queries failed, %.0f cells expanded per query\n", failures,
              static_cast<double>(o.expanded) / kQueries);
  print("tw::AStar", g_ours);

#ifdef TW_HAVE_BOOST_GRAPH
  Boost& b = boost_side();
  int mismatches = 0;
  // Warms Boost's side and checks it at once. Equal paths may add their steps in another order,
  // and float sums then differ slightly, hence the tolerance of 0.01.
  for (int i = 0; i < kQueries; ++i) {
    float c = b.run(w.queries[static_cast<std::size_t>(i)]);
    if (std::fabs(c - w.reference_cost[static_cast<std::size_t>(i)]) > 1e-2f) ++mismatches;
  }
  g_boost = stats_of(time_each([&](int i) { b.run(w.queries[static_cast<std::size_t>(i)]); }));
  g_have_boost = true;
  std::printf("boost: %d of %d path costs differ from ours\n", mismatches, kQueries);
  print("boost::astar_search", g_boost);
  // Above 1 means ours is faster: 4 us against 2 us prints 2.00x.
  std::printf("speed ratio boost / ours: median %.2fx, p99 %.2fx, mean %.2fx\n", g_boost.median_us / g_ours.median_us,
              g_boost.p99_us / g_ours.p99_us, g_boost.mean_us / g_ours.mean_us);
#else
  std::printf("Boost Graph not found: no side-by-side figure\n");
#endif
  std::fflush(stdout);

  // The side-by-side figures are printed by now, so benchmark flags such as a filter affect only
  // the registered cases, and an unknown argument ends the program after those figures.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
