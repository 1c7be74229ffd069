// morvane-host bench, run briefly: the table's shape (four settings, a time per
// plug-in, a ratio to the fastest peer, a gain reduction per plug-in) and that
// the settings reach the plug-ins. The times themselves are not judged.
#include "support/hostrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kLsp                = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
const char* const kSettings[]         = {"defaults", "feed-forward compressing", "full chain",
                                         "feedback compressing"};
// One second holds the test signal's first loud half second.
const std::string kShort              = " --seconds 1 --repetitions 3";

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream       in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

/// The table under the first line that starts with `heading`: its column names
/// and, per setting, the words after the setting's name.
struct Table
{
    std::vector<std::string>              columns;
    std::vector<std::vector<std::string>> rows; // in the order of kSettings; empty when missing
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream       in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

Table table(const std::string& output, const std::string& heading)
{
    const std::vector<std::string> all = lines(output);
    Table                           t;
    t.rows.resize(std::size(kSettings));
    auto at = std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(heading, 0) == 0; });
    if (at == all.end() || ++at == all.end())
        return t;
    const std::string columnLine = *at;
    if (columnLine.rfind("  setting ", 0) == 0)
        t.columns = words(columnLine.substr(10));
    for (++at; at != all.end() && !at->empty(); ++at)
        for (std::size_t s = 0; s < std::size(kSettings); ++s) {
            const std::string name = std::string("  ") + kSettings[s] + " ";
            if (at->rfind(name, 0) == 0)
                t.rows[s] = words(at->substr(name.size()));
        }
    return t;
}

bool number(const std::string& word, double& out)
{
    std::size_t used = 0;
    try {
        out = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(out);
}

struct Row
{
    const char*              options;
    std::vector<std::string> plugins; // the columns the table should have, in order
    const char*              note;    // the output says this, or ""
};

TEST(MorvaneHostBench, TimesMorvaneAgainstThePeersThatAreInstalled)
{
    const bool lsp = std::filesystem::exists(kLsp);
    std::vector<std::string> installed = {"Morvane", "ZamCompX2"};
    if (lsp)
        installed.push_back("LSP");
    const Row rows[] = {
        {"", installed, lsp ? "" : "not installed"},
        {" --lsp /nonexistent/compressor-stereo.so", {"Morvane", "ZamCompX2"}, "LSP        not installed"},
    };
    for (const Row& row : rows) {
        // LSP Compressor Stereo leaves about 12 KB it never frees behind once it
        // is unloaded, which a leak-checking build of morvane-host would report
        // as its own. Leak checking stays on where LSP is not loaded (the second
        // row, and every other run of morvane-host in the tests).
        const bool        loadsLsp = row.plugins.size() == 3;
        const HostRun     r        = runHost(std::string("bench ") + MORVANE_PLUGIN_PATH + kShort + row.options,
                                             loadsLsp ? "ASAN_OPTIONS=detect_leaks=0" : "");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(row.note), std::string::npos) << row.options << ":\n" << r.output;
        const std::size_t n = row.plugins.size();

        // Times: one per plug-in, the ratio of Morvane's to the fastest peer's, the target.
        const Table times = table(r.output, "ns per stereo frame");
        std::vector<std::string> timeColumns = row.plugins;
        timeColumns.insert(timeColumns.end(), {"ratio", "target"});
        EXPECT_EQ(times.columns, timeColumns) << row.options << ":\n" << r.output;
        for (std::size_t s = 0; s < std::size(kSettings); ++s) {
            const std::vector<std::string>& w = times.rows[s];
            ASSERT_GE(w.size(), n + 3) << "no full row for " << kSettings[s] << ":\n" << r.output;
            std::vector<double> ns(n);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(number(w[i], ns[i])) << "'" << w[i] << "' in the row " << kSettings[s];
                EXPECT_GT(ns[i], 0.0) << kSettings[s];
            }
            double ratio, target;
            ASSERT_EQ(w[n].back(), 'x') << kSettings[s];
            ASSERT_TRUE(number(w[n].substr(0, w[n].size() - 1), ratio)) << w[n];
            const double best = *std::min_element(ns.begin() + 1, ns.end());
            EXPECT_NEAR(ratio, ns[0] / best, 0.01 + 0.002 * ratio) << kSettings[s] << ":\n" << r.output;
            EXPECT_EQ(w[n + 1], "<=") << kSettings[s];
            ASSERT_TRUE(number(w[n + 2].substr(0, w[n + 2].size() - 1), target)) << w[n + 2];
            EXPECT_GE(target, 1.5) << kSettings[s];
        }

        // Gain reduction: the peers compress about 13 dB in every row; Morvane
        // compresses with manual makeup at -30 dB, 8:1.
        const Table gains = table(r.output, "RMS gain reduction");
        EXPECT_EQ(gains.columns, row.plugins) << r.output;
        for (std::size_t s = 0; s < std::size(kSettings); ++s) {
            const std::vector<std::string>& w = gains.rows[s];
            ASSERT_EQ(w.size(), n) << "no full row for " << kSettings[s] << ":\n" << r.output;
            std::vector<double> db(n);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_TRUE(number(w[i], db[i])) << "'" << w[i] << "' in the row " << kSettings[s];
            for (std::size_t i = 1; i < n; ++i)
                EXPECT_NEAR(db[i], -13.0, 2.0) << row.plugins[i] << " in the row " << kSettings[s];
            if (std::string(kSettings[s]) == "feed-forward compressing") {
                EXPECT_LT(db[0], -6.0) << "Morvane did not compress:\n" << r.output;
            }
        }
    }
}

} // namespace
