// The simulator's output: the raw rows, the table per level, the table per run, and an HTML page of
// charts drawn as inline SVG (no script, no network), each with a sentence saying what it shows.
#include "app/sim_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/balance_recorder.h"

namespace app {
namespace {

// Formats one double through a caller-chosen printf format, which must consume exactly that one
// double. The default keeps four significant digits, so 0.25 gives "0.25" and 1234567 gives
// "1.235e+06". Output beyond 63 characters is cut off rather than overrunning the buffer.
std::string Num(double v, const char* format = "%.4g") {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// Two fixed decimals hide float noise: 0.1f prints as "0.10". Grouping compares the exact float
// instead, so skills of 0.101 and 0.104 stay separate groups but carry the same label.
std::string Skill(float s) { return Num(double(s), "%.2f"); }

// ---- the tables ---------------------------------------------------------------------------------

// Sums of the rounds of one skill, group and level.
struct LevelSums {
  // Plain counts over the rounds; wins can't exceed rounds, since both grow in the same pass.
  int rounds = 0, wins = 0, revivals = 0, ads = 0, granted = 0, minions = 0;
  // Totals, not averages: readers divide them through Mean().
  double fight = 0, earned = 0, spent = 0, coins = 0, price = 0, healthLevel = 0, powerLevel = 0;
  double playerCapacity = 0, playerPower = 0, opponentCapacity = 0, opponentPower = 0;
  // A set, because a run that loses a level plays it again: three rounds by one run add 3 to
  // rounds but one entry here.
  std::set<int> runs;  // the runs that played it
  // Returns 0 for a row without rounds, so the division can't produce NaN.
  double Mean(double sum) const { return rounds ? sum / rounds : 0.0; }
};

// Orders rows by skill, then group, then level. Walking the map therefore meets the levels of one
// skill and group in ascending order, which the chart lines and the running total of the A/B chart
// depend on. Skills compare exactly, which works because the values are copied unchanged from the
// runs.
struct Key {
  float skill;
  int group;
  int level;
  bool operator<(const Key& o) const {
    if (skill != o.skill) return skill < o.skill;
    if (group != o.group) return group < o.group;
    return level < o.level;
  }
};

using Table = std::map<Key, LevelSums>;

// Folds the rounds into one row per skill, group and level. A round's run is used as an unchecked
// index into d.runs, so it must be valid before the data gets here.
Table PerLevel(const SimData& d) {
  Table t;
  for (const SimRound& r : d.rounds) {
    const SimRun& run = d.runs[size_t(r.run)];
    // operator[] creates a zeroed row on first use and the next line counts the round at once. A
    // row in the table thus has at least one round and one run, which is why later code divides by
    // those two without a check.
    LevelSums& s = t[{run.skill, run.adaptive, r.level}];
    ++s.rounds;
    s.wins += r.result == 'W' ? 1 : 0;
    s.revivals += r.revived;
    s.ads += r.rewardedAds;
    s.granted += r.rewardedGranted;
    s.minions += r.minions;
    s.fight += r.fightSeconds;
    s.earned += r.earned;
    s.spent += r.spent;
    s.coins += r.coins;
    // Price of the cheaper next upgrade, taken from the lower of the two upgrade levels: health 3
    // and power 5 give 50 * 3 + 50 = 200. It must follow the game's own price rule, or the coins
    // chart misleads.
    s.price += 50.0 * std::min(r.healthLevel, r.powerLevel) + 50.0;
    s.healthLevel += r.healthLevel;
    s.powerLevel += r.powerLevel;
    s.playerCapacity += r.playerCapacity;
    s.playerPower += r.playerPower;
    s.opponentCapacity += r.opponentCapacity;
    s.opponentPower += r.opponentPower;
    s.runs.insert(r.run);
  }
  return t;
}

// Writes one line per round, prefixed with the skill, group and seed of its run. The fields after
// the seed must stay in the order of kRoundColumns, which supplies their headings, and ParseRound
// reads the same order.
bool WriteRounds(const SimData& d, const std::string& path) {
  std::ofstream out(path);
  out << "skill,adaptive_difficulty,seed," << kRoundColumns << "\n";
  for (const SimRound& r : d.rounds) {
    const SimRun& run = d.runs[size_t(r.run)];
    out << Skill(run.skill) << ',' << run.adaptive << ',' << run.seed << ',' << r.round << ',' << r.level << ','
        << r.result << ',' << Num(r.fightSeconds, "%.3f") << ',' << Num(r.playSeconds, "%.3f") << ',' << r.coins << ','
        << r.earned << ',' << r.spent << ',' << r.healthLevel << ',' << r.powerLevel << ',' << r.playerCapacity << ','
        << r.playerPower << ',' << r.opponentCapacity << ',' << r.opponentPower << ',' << r.opponentKind << ','
        << r.minions << ',' << r.lossStreak << ',' << r.revived << ',' << r.rewardedAds << ',' << r.rewardedGranted
        << ',' << r.claimsPaid << "\n";
  }
  // If the file could not be opened, the stream has been in a failed state since the constructor
  // and the writes did nothing, so testing here reports that too.
  return bool(out);
}

bool WriteLevels(const Table& t, const std::string& path) {
  std::ofstream out(path);
  out << "skill,adaptive_difficulty,level,runs,rounds,wins,win_rate,rounds_to_clear,fight_seconds,coins_earned,"
         "coins_spent,coins_at_begin,next_upgrade_price,health_level,power_level,player_capacity,player_power,"
         "opponent_capacity,opponent_power,revivals,rewarded_ads,rewarded_granted,minions\n";
  for (const auto& [k, s] : t) {
    // The win rate needs no guard because a table row has at least one round. Rounds to clear
    // does: a level nobody won is written as 0.000, while 6 rounds with 2 wins give 3.000.
    out << Skill(k.skill) << ',' << k.group << ',' << k.level << ',' << s.runs.size() << ',' << s.rounds << ','
        << s.wins << ',' << Num(double(s.wins) / s.rounds, "%.3f") << ','
        << Num(s.wins ? double(s.rounds) / s.wins : 0.0, "%.3f") << ',' << Num(s.Mean(s.fight), "%.2f") << ','
        << Num(s.Mean(s.earned), "%.1f") << ',' << Num(s.Mean(s.spent), "%.1f") << ',' << Num(s.Mean(s.coins), "%.1f")
        << ',' << Num(s.Mean(s.price), "%.1f") << ',' << Num(s.Mean(s.healthLevel), "%.2f") << ','
        << Num(s.Mean(s.powerLevel), "%.2f") << ',' << Num(s.Mean(s.playerCapacity), "%.1f") << ','
        << Num(s.Mean(s.playerPower), "%.1f") << ',' << Num(s.Mean(s.opponentCapacity), "%.1f") << ','
        << Num(s.Mean(s.opponentPower), "%.1f") << ',' << s.revivals << ',' << s.ads << ',' << s.granted << ','
        << s.minions << "\n";
  }
  return bool(out);
}

// The highest level a run has won, and where it was when it ended.
struct RunEnd {
  // Stays 0 for a run that won nothing.
  int cleared = 0;
  // A run without recorded rounds counts as still being at level 1.
  int lastLevel = 1;
  int rounds = 0;
  double playSeconds = 0.0;
};

// Returns one entry per run, in the order of d.runs, so both can be read with the same index.
// Rounds of different runs may be interleaved, but those of one run must be in play order, because
// the last one seen sets lastLevel.
std::vector<RunEnd> RunEnds(const SimData& d) {
  std::vector<RunEnd> ends(d.runs.size());
  for (const SimRound& r : d.rounds) {
    RunEnd& e = ends[size_t(r.run)];
    if (r.result == 'W') e.cleared = std::max(e.cleared, r.level);
    e.lastLevel = r.level;
    ++e.rounds;
  }
  // Play time comes from the run's frame count at 60 frames a second, not from its rounds: 5400
  // frames are 90 seconds. Time outside the fights is therefore included, and a run without rounds
  // still gets its time.
  for (size_t i = 0; i < ends.size(); ++i) ends[i].playSeconds = double(d.runs[i].frames) / 60.0;
  return ends;
}

// ends must come from RunEnds on the same data, since the two are matched by index.
bool WriteRuns(const SimData& d, const std::vector<RunEnd>& ends, const std::string& path) {
  std::ofstream out(path);
  out << "skill,adaptive_difficulty,seed,end,levels_won,last_level,rounds,play_seconds\n";
  for (size_t i = 0; i < d.runs.size(); ++i) {
    const SimRun& r = d.runs[i];
    out << Skill(r.skill) << ',' << r.adaptive << ',' << r.seed << ',' << r.end << ',' << ends[i].cleared << ','
        << ends[i].lastLevel << ',' << ends[i].rounds << ',' << Num(ends[i].playSeconds, "%.1f") << "\n";
  }
  return bool(out);
}

// ---- the charts ---------------------------------------------------------------------------------

struct Series {
  // Legend text; its length also decides how many legend entries share a row.
  std::string label;
  std::string color;
  bool dashed = false;
  // Points in data units, joined in the order given, so they need to be sorted by x.
  std::vector<std::pair<double, double>> points;
};

// A round step for about `count` ticks over `range`: 1, 2 or 5 times a power of ten.
double TickStep(double range, int count) {
  // Keeps log10 below away from zero and negative numbers.
  if (range <= 0) return 1.0;
  const double raw = range / count;
  // The power of ten at or below the raw step. A range of 47 over 5 ticks gives raw 9.4 and p = 1;
  // 1, 2 and 5 are too small, so the step is 10. A range of 1 gives raw 0.2, p = 0.1 and step 0.2.
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  // Reached if rounding in log10 or pow leaves raw a hair above 10 * p.
  return 10.0 * p;
}

// For text between tags. A single quote passes through unchanged, and the SVG attributes here are
// single-quoted, so the result does not belong inside them. It works byte by byte, which leaves
// UTF-8 sequences intact.
std::string Escape(const std::string& s) {
  std::string o;
  for (const char c : s) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else o += c;
  }
  return o;
}

// Returns a complete SVG element. yFloor fixes the bottom of the y axis; a yCeiling of NAN means
// the top is taken from the data. The steps run in order: layout, data range, tick steps, then
// drawing, because X and Y capture the final ranges.
std::string Chart(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                  const std::vector<Series>& series, double yFloor = 0.0, double yCeiling = NAN) {
  // The legend goes under the plot, in rows of three (of two when the labels are long); the
  // picture grows with it.
  size_t longest = 0;
  for (const Series& s : series) longest = std::max(longest, s.label.size());
  const size_t perRow = longest > 24 ? 2 : 3;
  // Integer division rounded up: 7 series at 3 per row give (7 + 2) / 3 = 3 rows.
  const double legendRows = double((series.size() + perRow - 1) / perRow);
  constexpr double W = 600, L = 62, R = 14, T = 30, kPlot = 232;
  // The bottom margin takes 14 units per legend row and the height grows with it, so the plot
  // itself stays 232 high. With one row, B is 66 and H is 30 + 232 + 66 = 328.
  const double B = 52 + 14 * legendRows, H = T + kPlot + B;
  // Inverted limits, so that the first point replaces them; x0 still above x1 afterwards means
  // there were no points.
  double x0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Series& s : series)
    for (const auto& [x, y] : s.points) {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  if (x0 > x1) {
    x0 = 0;
    x1 = 1;
  }
  // A single x value would otherwise make X() divide by zero.
  if (x1 == x0) x1 = x0 + 1;
  double y0 = yFloor;
  if (!std::isnan(yCeiling)) y1 = yCeiling;
  // Covers data that does not rise above the floor, as well as a chart without points, where y1 is
  // still -1e300.
  if (!(y1 > y0)) y1 = y0 + 1;
  const double yStep = TickStep(y1 - y0, 5);
  // Raises the top to a multiple of the step, for example 47 with step 10 to 50. The small
  // subtraction stops a quotient such as 5.0000000001 from adding an empty step.
  y1 = std::ceil(y1 / yStep - 1e-9) * yStep;
  // At least 1, as the x axes show levels or minutes and fractions of a level mean nothing.
  const double xStep = std::max(1.0, TickStep(x1 - x0, 10));
  // Maps x0 to the left edge of the plot (62) and x1 to its right edge (586).
  const auto X = [&](double x) { return L + (x - x0) / (x1 - x0) * (W - L - R); };
  // Flipped, because SVG y grows downwards: y0 lands on the bottom edge H - B and y1 on the top
  // edge T.
  const auto Y = [&](double y) { return H - B - (y - y0) / (y1 - y0) * (H - T - B); };
  std::ostringstream o;
  o << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' viewBox='0 0 " << W << ' ' << H
    << "' font-family='sans-serif' font-size='11'>";
  o << "<text x='" << W / 2 << "' y='18' text-anchor='middle' font-size='14' font-weight='bold'>" << Escape(title)
    << "</text>";
  // Ticks start at the floor itself. The tolerance keeps the top line when repeated addition of
  // the step ends slightly above y1.
  for (double y = y0; y <= y1 + 1e-9; y += yStep) {
    o << "<line x1='" << L << "' x2='" << W - R << "' y1='" << Y(y) << "' y2='" << Y(y) << "' stroke='#ddd'/>";
    o << "<text x='" << L - 5 << "' y='" << Y(y) + 4 << "' text-anchor='end'>" << Num(y) << "</text>";
  }
  // Starts at the first multiple of the step not left of x0: levels from 1 with step 2 are
  // labelled 2, 4, 6.
  for (double x = std::ceil(x0 / xStep) * xStep; x <= x1 + 1e-9; x += xStep) {
    o << "<line x1='" << X(x) << "' x2='" << X(x) << "' y1='" << H - B << "' y2='" << H - B + 4 << "' stroke='#444'/>";
    o << "<text x='" << X(x) << "' y='" << H - B + 16 << "' text-anchor='middle'>" << Num(x) << "</text>";
  }
  o << "<rect x='" << L << "' y='" << T << "' width='" << W - L - R << "' height='" << H - T - B
    << "' fill='none' stroke='#444'/>";
  o << "<text x='" << (L + W - R) / 2 << "' y='" << H - B + 32 << "' text-anchor='middle'>" << Escape(xLabel)
    << "</text>";
  // Moves the origin to the middle of the left edge before rotating, so the label turns about its
  // own centre and reads upwards.
  o << "<text transform='translate(14," << (T + H - B) / 2 << ") rotate(-90)' text-anchor='middle'>" << Escape(yLabel)
    << "</text>";
  for (const Series& s : series) {
    // An empty series draws no line but keeps its legend entry in the loop further down.
    if (s.points.empty()) continue;
    o << "<polyline fill='none' stroke='" << s.color << "' stroke-width='2'"
      << (s.dashed ? " stroke-dasharray='6 4'" : "") << " points='";
    // Values above a fixed ceiling are drawn along the top edge instead of leaving the plot.
    for (const auto& [x, y] : s.points) o << Num(X(x), "%.1f") << ',' << Num(Y(std::min(y, y1)), "%.1f") << ' ';
    o << "'/>";
    // A polyline with one point shows nothing, so a lone point gets a dot.
    if (s.points.size() == 1)
      o << "<circle cx='" << X(s.points[0].first) << "' cy='" << Y(s.points[0].second) << "' r='3' fill='" << s.color
        << "'/>";
  }
  for (size_t i = 0; i < series.size(); ++i) {
    // Fills the legend row by row: with three per row, entry 3 starts the second row, 14 units
    // lower. The 48 puts the first row below the axis label, which sits at 32.
    const double lx = L + double(i % perRow) * (W - L) / double(perRow), ly = H - B + 48 + double(i / perRow) * 14.0;
    o << "<line x1='" << lx << "' x2='" << lx + 22 << "' y1='" << ly - 4 << "' y2='" << ly - 4 << "' stroke='"
      << series[i].color << "' stroke-width='2'" << (series[i].dashed ? " stroke-dasharray='6 4'" : "") << "/>";
    o << "<text x='" << lx + 27 << "' y='" << ly << "'>" << Escape(series[i].label) << "</text>";
  }
  o << "</svg>";
  return o.str();
}

// Takes the skill's position in the sorted list, so a skill has the same colour in each chart. The
// eight colours repeat from the ninth skill on.
const char* SkillColor(size_t i) {
  static const char* kColors[] = {"#d62728", "#ff7f0e", "#2ca02c", "#1f77b4",
                                  "#9467bd", "#8c564b", "#e377c2", "#17becf"};
  return kColors[i % std::size(kColors)];
}

}  // namespace

// Reads one recorded round in the field order WriteRounds uses after the seed. It does not set
// r.run, which the caller has to fill in before the round is aggregated.
bool ParseRound(const std::string& line, SimRound& r) {
  char result = 0;
  // Fits the 15 letters that %15[a-z] may store plus the terminator; change both together.
  char kind[16] = {};
  const int n =
      std::sscanf(line.c_str(), "%d,%d,%c,%lf,%lf,%d,%d,%d,%d,%d,%d,%d,%d,%d,%15[a-z],%d,%d,%d,%d,%d,%d", &r.round,
                  &r.level, &result, &r.fightSeconds, &r.playSeconds, &r.coins, &r.earned, &r.spent, &r.healthLevel,
                  &r.powerLevel, &r.playerCapacity, &r.playerPower, &r.opponentCapacity, &r.opponentPower, kind,
                  &r.minions, &r.lossStreak, &r.revived, &r.rewardedAds, &r.rewardedGranted, &r.claimsPaid);
  // sscanf returns the number of fields converted, and a full row has 21. A heading line stops at
  // the first number and gives 0. On failure r may already hold some of the numbers, so the caller
  // should discard it.
  if (n != 21) return false;
  r.result = result;
  r.opponentKind = kind;
  return true;
}

// Writes rounds.csv, levels.csv, runs.csv and report.html into the folder, which must exist, since
// opening a stream creates no directories. The tables and charts share one aggregation, so their
// figures agree. Returns false if one of the writes reported failure.
bool WriteSimulationFiles(const SimData& d, const std::string& folder) {
  const Table table = PerLevel(d);
  const std::vector<RunEnd> ends = RunEnds(d);
  bool ok = WriteRounds(d, folder + "/rounds.csv");
  // The call stands before "&& ok" so that this file is still written when an earlier one failed;
  // swapping the operands would skip it.
  ok = WriteLevels(table, folder + "/levels.csv") && ok;
  ok = WriteRuns(d, ends, folder + "/runs.csv") && ok;

  std::vector<float> skills;
  std::vector<int> groups;
  for (const SimRun& r : d.runs) {
    // Collects the distinct skills and groups that were run. Exact float comparison is enough, as
    // the table keys hold the same values.
    if (std::find(skills.begin(), skills.end(), r.skill) == skills.end()) skills.push_back(r.skill);
    if (std::find(groups.begin(), groups.end(), r.adaptive) == groups.end()) groups.push_back(r.adaptive);
  }
  // Sorting fixes the colour of each skill and makes groups.front() the lowest group number, which
  // is 0 where that group was run.
  std::sort(skills.begin(), skills.end());
  std::sort(groups.begin(), groups.end());
  // The skill curves are drawn for the control group (adaptive difficulty off) where it was run.
  const int main = groups.empty() ? 0 : groups.front();
  const std::string mainName = main == 1 ? "adaptive difficulty on" : "adaptive difficulty off";

  // Per skill of the main group: a series of a per-level figure.
  const auto perLevel = [&](auto figure, bool dashed, const std::string& suffix, int group) {
    std::vector<Series> out;
    for (size_t i = 0; i < skills.size(); ++i) {
      Series s{"skill " + Skill(skills[i]) + suffix, SkillColor(i), dashed, {}};
      // The table is walked in key order, so the points come out by ascending level. A skill
      // without rows in this group yields an empty series, which keeps the colours aligned with
      // the skill index.
      for (const auto& [k, sums] : table)
        if (k.skill == skills[i] && k.group == group) s.points.push_back({double(k.level), figure(sums)});
      out.push_back(std::move(s));
    }
    return out;
  };
  // Takes the first list by value so it can be extended and returned without touching the
  // caller's.
  const auto join = [](std::vector<Series> a, const std::vector<Series>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  // The page is built in memory and written in one go at the end.
  std::ostringstream html;
  html << "<!doctype html><html><head><meta charset='utf-8'><title>Brio Brawl balancing report</title><style>"
          "body{font-family:sans-serif;margin:24px;max-width:1260px;color:#222}"
          ".grid{display:flex;flex-wrap:wrap;gap:18px}.card{width:600px}.card p{margin:4px 0 0 0;font-size:13px}"
          "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #bbb;padding:3px 8px;text-align:right}"
          "</style></head><body><h1>Brio Brawl: balancing report</h1>";
  html << "<p>The bot played the real headless game from a fresh save: " << Escape(d.options) << ". " << d.runs.size()
       << " runs, " << d.rounds.size() << " rounds. Skill curves are for the group with " << mainName << ".</p>";

  // The summary table.
  html << "<table><tr><th>skill</th><th>adaptive_difficulty</th><th>runs</th><th>reached the goal</th>"
          "<th>levels won (mean)</th><th>rounds (mean)</th><th>play minutes (mean)</th><th>win rate</th>"
          "<th>revivals</th><th>rewarded ads watched</th></tr>";
  for (const float skill : skills)
    for (const int group : groups) {
      // Recounted from the runs and rounds rather than from the table, so that runs without a
      // round still count in the means.
      int runs = 0, goal = 0, rounds = 0, wins = 0, revivals = 0, ads = 0;
      double levels = 0, minutes = 0;
      for (size_t i = 0; i < d.runs.size(); ++i) {
        if (d.runs[i].skill != skill || d.runs[i].adaptive != group) continue;
        ++runs;
        // An end of "done" marks a run that reached its goal; other values count as falling short.
        goal += d.runs[i].end == "done" ? 1 : 0;
        levels += ends[i].cleared;
        minutes += ends[i].playSeconds / 60.0;
      }
      for (const SimRound& r : d.rounds) {
        const SimRun& run = d.runs[size_t(r.run)];
        if (run.skill != skill || run.adaptive != group) continue;
        ++rounds;
        wins += r.result == 'W';
        revivals += r.revived;
        // The column counts granted rewards, not the ads requested.
        ads += r.rewardedGranted;
      }
      // Skips pairs of skill and group that were not run, which also protects the divisions by
      // runs below.
      if (!runs) continue;
      html << "<tr><td>" << Skill(skill) << "</td><td>" << group << "</td><td>" << runs << "</td><td>" << goal
           << "</td><td>" << Num(levels / runs, "%.1f") << "</td><td>" << Num(double(rounds) / runs, "%.1f")
           << "</td><td>" << Num(minutes / runs, "%.1f") << "</td><td>"
           << Num(rounds ? double(wins) / rounds : 0.0, "%.2f") << "</td><td>" << revivals << "</td><td>" << ads
           << "</td></tr>";
    }
  html << "</table><div class='grid'>";
  // The SVG goes in as it is, since it is markup and Chart has escaped its texts; the sentence is
  // plain text and gets escaped here.
  const auto card = [&](const std::string& svg, const std::string& sentence) {
    html << "<div class='card'>" << svg << "<p>" << Escape(sentence) << "</p></div>";
  };

  // The fixed range 0 to 1 keeps this chart comparable between reports.
  card(Chart("Win rate per level", "level", "rounds won / rounds played",
             perLevel([](const LevelSums& s) { return double(s.wins) / s.rounds; }, false, "", main), 0.0, 1.0),
       "The share of rounds won at each level, per skill: a dip is a level where players of that skill lose "
       "and retry; every fourth level is a bonus level (a boss, or a target to destroy in a few combos).");

  // The level being played against play time, averaged over the seeds; a run that reached its goal
  // counts as past it from then on.
  {
    std::vector<Series> series;
    double longest = 0;
    for (const RunEnd& e : ends) longest = std::max(longest, e.playSeconds);
    // Sampling interval in seconds: one minute for play beyond 20 minutes, otherwise a twentieth
    // of the longest run but at least 5. A longest run of 900 seconds is sampled every 45, one of
    // 40 every 5.
    const double step = longest > 1200 ? 60.0 : std::max(5.0, std::ceil(longest / 20.0));
    for (size_t i = 0; i < skills.size(); ++i) {
      Series s{"skill " + Skill(skills[i]), SkillColor(i), false, {}};
      // Runs up to one step past the longest run, so that the last sample lies at or after its
      // end. For 130 seconds the step is 7 and the last sample is at 133.
      for (double t = 0; t <= longest + step - 1e-9; t += step) {
        double sum = 0;
        int n = 0;
        for (size_t r = 0; r < d.runs.size(); ++r) {
          if (d.runs[r].skill != skills[i] || d.runs[r].adaptive != main) continue;
          int level = 1;
          // The last matching row wins, which again needs the rounds of a run in play order.
          // Before its first matching row the run counts as level 1.
          for (const SimRound& row : d.rounds)
            if (row.run == int(r) && row.playSeconds <= t) level = row.level;
          // With a goal of level 10, a finished run counts as 11 from its end on. Without this it
          // would stay at 10 and look the same as a run stuck there.
          if (d.runs[r].end == "done" && t >= ends[r].playSeconds && d.untilLevel > 0) level = d.untilLevel + 1;
          // Runs that have ended stay in the mean with their last level, so the curve does not
          // jump when some stop earlier than others.
          sum += level;
          ++n;
        }
        if (n) s.points.push_back({t / 60.0, sum / n});
      }
      series.push_back(std::move(s));
    }
    // The floor is 1 because levels are counted from 1.
    card(Chart("Level reached over play time", "minutes of play (fights, screens and all)", "level (mean over seeds)",
               series, 1.0),
         "How far players of each skill get in how much playing time: the steeper, the faster they progress; a flat "
         "stretch is a level where they are stuck. A run that won its last level counts as one level past it.");
  }

  // Averages over the runs that played the level, whether or not they won it: 12 rounds by 5 runs
  // give 2.4.
  card(Chart("Rounds to clear each level", "level", "rounds played at the level (mean)",
             perLevel([](const LevelSums& s) { return double(s.rounds) / double(s.runs.size()); }, false, "", main)),
       "Where players of each skill stop: the rounds a run spends at each level before it wins it (1 is a clean "
       "win); a peak is a wall.");

  // Solid and dashed lines share a colour per skill. These labels are longer than 24 characters,
  // so the legend falls back to two per row.
  card(Chart("Coins against the next upgrade's price", "level", "coins",
             join(perLevel([](const LevelSums& s) { return s.Mean(s.earned); }, false, " earned per round", main),
                  perLevel([](const LevelSums& s) { return s.Mean(s.price); }, true, " next upgrade's price", main))),
       "Coins a round pays at each level (a won level pays 100 times the level, a lost one 25 times, a claim "
       "multiplies the win) beside the price of the cheaper next upgrade: when the solid line is above the dashed "
       "one, every round buys at least one upgrade.");

  {
    // The opponent's figure per level, over every skill's rounds of the main group (it depends on the
    // level alone).
    const auto opponentSeries = [&](double LevelSums::*sum) {
      // Takes a pointer to the LevelSums total to average, so the power and health charts share
      // this code.
      Series opponent{"opponent", "#000", true, {}};
      // Pools totals and round counts by level before dividing, which weighs rounds equally: 2
      // rounds totalling 20 and 1 round of 13 give 33 / 3 = 11, where a mean of the two means
      // would give 11.5. The map also restores level order, as the table is sorted by skill first.
      std::map<int, std::pair<double, int>> o;
      for (const auto& [k, s] : table)
        if (k.group == main) {
          o[k.level].first += s.*sum;
          o[k.level].second += s.rounds;
        }
      for (const auto& [level, v] : o) opponent.points.push_back({double(level), v.first / v.second});
      return opponent;
    };
    std::vector<Series> power =
        perLevel([](const LevelSums& s) { return s.Mean(s.playerPower); }, false, " player", main);
    // Appended last, so the opponent is drawn on top and ends the legend.
    power.push_back(opponentSeries(&LevelSums::opponentPower));
    card(Chart("Player and opponent power per level", "level", "power (base damage of one blow)", power),
         "The player's power (from its power upgrades) per skill, and the opponent's power (from the level): the "
         "gap between them is how much harder the player hits than it is hit.");

    std::vector<Series> capacity =
        perLevel([](const LevelSums& s) { return s.Mean(s.playerCapacity); }, false, " player", main);
    capacity.push_back(opponentSeries(&LevelSums::opponentCapacity));
    card(Chart("Player and opponent health per level", "level", "health capacity", capacity),
         "The player's health capacity (from its health upgrades) per skill, and the opponent's (from the level; "
         "the dips are the bonus levels' targets).");
  }

  {
    std::vector<Series> levels =
        join(perLevel([](const LevelSums& s) { return s.Mean(s.powerLevel); }, false, " power upgrades", main),
             perLevel([](const LevelSums& s) { return s.Mean(s.healthLevel); }, true, " health upgrades", main));
    Series own{"the level itself", "#000", true, {}};
    // One skill's rows are enough for the reference line; using more would repeat levels and make
    // the line run backwards.
    for (const auto& [k, s] : table)
      if (k.group == main && k.skill == skills.front()) own.points.push_back({double(k.level), double(k.level)});
    levels.push_back(own);
    card(Chart("Upgrade levels bought, against the level", "level", "upgrade level", levels),
         "The player's power and health upgrade levels at each level, per skill; the opponent's strength follows the "
         "level itself (black): a line above the black one means the player out-upgrades the opponent.");
  }

  // A comparison needs two groups; with one, both A/B charts are left out.
  if (groups.size() > 1) {
    std::vector<Series> ab;
    for (size_t i = 0; i < skills.size(); ++i)
      for (const int group : groups) {
        Series s{"skill " + Skill(skills[i]) + (group == 1 ? ", adaptive on" : ", adaptive off"),
                 SkillColor(i),
                 group != 1,
                 {}};
        // Running total over ascending levels: 1.5 rounds at level 1 and 2 at level 2 give points
        // at 1.5 and 3.5. It restarts for each skill and group.
        double total = 0;
        for (const auto& [k, sums] : table)
          if (k.skill == skills[i] && k.group == group) {
            total += double(sums.rounds) / double(sums.runs.size());
            s.points.push_back({double(k.level), total});
          }
        ab.push_back(std::move(s));
      }
    card(Chart("A/B test \"adaptive_difficulty\": rounds to get through", "level", "rounds played up to the level", ab),
         "Rounds played up to and including each level, with adaptive difficulty on (solid: blows get stronger "
         "and the opponent's weaker with every loss in a row) and off (dashed), per skill: the gap is what the "
         "variant saves a player who keeps losing.");
    // Here the groups are addressed by number, 1 for on and 0 for off, unlike the other charts,
    // which use the main group.
    card(Chart("A/B test \"adaptive_difficulty\": win rate", "level", "rounds won / rounds played",
               join(perLevel([](const LevelSums& s) { return double(s.wins) / s.rounds; }, false, ", adaptive on", 1),
                    perLevel([](const LevelSums& s) { return double(s.wins) / s.rounds; }, true, ", adaptive off", 0)),
               0.0, 1.0),
         "The win rate per level with the variant on (solid) and off (dashed), per skill.");
  }
  html << "</div>";

  // Where runs ended without reaching their goal.
  html << "<h2>Runs that did not reach the goal</h2><p>";
  // Counts the runs listed and also controls the separator: at 0 no "; " is printed before the
  // first one. The trailing underscore avoids the keyword.
  int short_ = 0;
  for (size_t i = 0; i < d.runs.size(); ++i)
    if (d.runs[i].end != "done") {
      html << (short_++ ? "; " : "") << "skill " << Skill(d.runs[i].skill) << " group " << d.runs[i].adaptive
           << " seed " << d.runs[i].seed << ": still at level " << ends[i].lastLevel << " after "
           << Num(ends[i].playSeconds / 60.0, "%.1f") << " minutes";
    }
  if (!short_) html << "None: every run reached its goal.";
  html << "</p></body></html>\n";
  std::ofstream out(folder + "/report.html");
  out << html.str();
  // Combines the outcome of the three tables with that of the page.
  return ok && bool(out);
}

}  // namespace app
