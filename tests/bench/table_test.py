#!/usr/bin/env python3
# bench/table.py, the table of a run of bench/run: medians and failed runs, the
# cells as the table rounds them, and the goals of bench/goals.tsv judged on
# the unrounded figures. The run in tests/bench/run is a small one whose
# figures sit on and just past the goals' limits: the window shown at exactly
# 0.85 × surf and just over 0.75 × chromium (both print as on the limit), a
# frame gap of 40.04 ms against ≤ 40 ms (prints as 40.0), the five fetches'
# overhead at exactly 15 ms, the dropping host at exactly 5.5 s; a failed run in
# the middle of the window's runs, a figure whose runs all failed, a peer with
# no figure at all.
#
# usage: table_test.py (python3's unittest; no build needed)
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TABLE = os.path.join(ROOT, 'bench', 'table.py')
GOALS = os.path.join(ROOT, 'bench', 'goals.tsv')
RUN = os.path.join(HERE, 'run')

sys.dont_write_bytecode = True  # nothing of the test's left in bench/
sys.path.insert(0, os.path.dirname(TABLE))
import table  # noqa: E402


def run_table(folder, goals=GOALS):
    return subprocess.run([sys.executable, TABLE, '--goals', goals, folder], capture_output=True, text=True)


def row(output, name):
    """The cells of the one row of the table whose name starts with NAME, its
    name first."""
    found = [line for line in output.splitlines() if line.startswith('| ' + name)]
    if len(found) != 1:
        raise AssertionError('%d rows "%s" in:\n%s' % (len(found), name, output))
    return [c.strip() for c in found[0].strip('|').split(' | ')]


class FigureTest(unittest.TestCase):
    def test_median_min_max_and_failed_runs(self):
        cases = [
            # runs as recorded, median, min, max, failed
            (['3', '1', '2'], 2.0, 1.0, 3.0, 0),                 # odd: the middle one
            (['4', '1', '3', '2'], 2.5, 1.0, 4.0, 0),            # even: the mean of the middle two
            (['1', '-1', '3'], 3.0, 1.0, 3.0, 1),                # a failed run is the worst: the middle moves up
            (['1', '2', '3', 'failed'], 2.5, 1.0, 3.0, 1),       # even, the failed one past the middle two
            (['1', '2', 'failed', '-1'], table.FAILED, 1.0, 2.0, 2),  # even, one of the middle two failed
            (['5', '-1', '-1'], table.FAILED, 5.0, 5.0, 2),      # odd, the middle one failed
            (['1', '', 'x', '-0.5'], table.FAILED, 1.0, 1.0, 3),  # no value, no number, below 0: failed
            (['-1', 'failed', '-1'], table.FAILED, table.FAILED, table.FAILED, 3),  # every run failed
            ([], table.MISSING, table.MISSING, table.MISSING, 0),  # never taken
            (['5.', '1e1', '0'], 5.0, 0.0, 10.0, 0),             # numbers as bench/run writes them
        ]
        for runs, median, low, high, failed in cases:
            with self.subTest(runs=runs):
                f = table.Figure(runs)
                self.assertEqual((f.median, f.low, f.high, f.failed, f.runs), (median, low, high, failed, len(runs)))

    def test_cells(self):
        cases = [
            # runs, unit, the cell
            (['213.64', '185.04', '430.66'], 'ms', '213.6 ms (185.0–430.7)'),
            (['85'], 'ms', '85.0 ms'),
            (['80', '-1', '85'], 'ms', '85.0 ms (80.0–85.0), 1 of 3 runs failed'),
            (['-1', '-1', '3'], 'ms', 'failed (2 of 3 runs)'),
            (['-1', 'failed'], 'ms', 'failed (2 of 2 runs)'),
            ([], 'ms', 'failed (no run)'),
            (['19.5312', '18.69', '20.714'], 's', '19.53 s (18.69–20.71)'),
            (['2', '2', '3'], '', '2 (2–3)'),
            (['1', '2'], '', '1.5 (1–2)'),
        ]
        for runs, unit, text in cases:
            with self.subTest(runs=runs, unit=unit):
                self.assertEqual(table.cell(table.Figure(runs), unit), text)
        self.assertEqual(table.cell(table.Figure(['4690.4', '4702', '4688']).in_seconds(), 's'), '4.69 s (4.69–4.70)')


class TableTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='bench-table-test-')
        self.reset()

    def reset(self):
        for name in ('figures', 'facts'):
            shutil.copy(os.path.join(RUN, name), self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def edit(self, drop=(), add=(), facts=None):
        """The run with the runs of the figures DROP ((PROGRAM, FIGURE)...) left
        out, the lines ADD added, and FACTS changed."""
        path = os.path.join(self.folder, 'figures')
        with open(path) as f:
            lines = [line for line in f if tuple(line.split()[:2]) not in drop]
        with open(path, 'w') as f:
            f.writelines(lines + [line + '\n' for line in add])
        if facts:
            path = os.path.join(self.folder, 'facts')
            with open(path) as f:
                known = dict(line.rstrip('\n').partition(' ')[::2] for line in f)
            known.update(facts)
            with open(path, 'w') as f:
                f.writelines('%s %s\n' % item for item in known.items())

    def table(self):
        result = run_table(self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)  # goals missed or not
        return result.stdout

    def test_goals_judged_on_the_unrounded_figures(self):
        out = self.table()
        cases = [
            # row, its cells from the launcher's on
            ('window shown (MapNotify), from exec',
             ['85.0 ms (80.0–85.0), 1 of 3 runs failed', '100.0 ms (90.0–110.0)', '120.0 ms', '113.3 ms',
              'bare GTK window: 42.3 ms', '0.85 × surf, 0.75 × chromium', '≤ 0.85 × surf, ≤ 0.75 × chromium',
              'yes, NO']),
            # A peer whose runs all failed, and one never run: not judged.
            ('home page loaded (its load event), from exec',
             ['305.0 ms (300.0–310.0)', '400.0 ms', '(not run)', 'failed (2 of 2 runs)', '–',
              '0.76 × surf, – × chromium', '≤ 0.9 × surf, ≤ 0.9 × chromium', 'yes, ?']),
            ('PSS of the process tree, 3 s after the load',
             ['180.0 MiB', '200.0 MiB', '(not run)', 'failed (no run)', '–', '0.90 × surf, – × chromium',
              '≤ 0.9 × surf, ≤ 0.6 × chromium', 'yes, ?']),
            ('what 50 ms of distance adds to window shown (medians, far − loopback)',
             ['315.0 ms', '50.0 ms', '–', '6.7 ms', '300 ms: the five connections at once, then the five requests '
              'one after another (6 round trips; one fetch after another: 500 ms)', '–',
              '≤ 320 ms (6 round trips + 20 ms)', 'yes']),
            ('home page loaded, host name, 50 ms away',
             ['failed (no run)', 'failed (no run)', '(not run)', '(not run)', '–', '– × surf', '≤ 1.25 × surf', '?']),
            ('name look-ups of the content host per start, counted at the resolver (questions for its IPv4 '
             'address), 50 ms away',
             ['2 (2–3) (IPv6: -)', '1 (1–1) (IPv6: -)', '–', '–', "the engine's own, as surf's",
              "the launcher's own (launcher − surf): 1", '≤ 1', 'yes']),
            ('window shown, the content host dropping every packet',
             ['5.50 s (5.40–5.60)', '–', '–', '–', '–', '–', '≤ 5.5 s', 'yes']),
            ('window shown, the content server taking connections and never answering',
             ['failed (3 of 3 runs)', '–', '–', '–', '–', '–', '≤ 5.5 s', 'NO']),
            ("longest gap between a playing page's animation frames during a LinkButton click's fetch (pointer on "
             "按钮1), content server 50 ms away",
             ['40.0 ms (39.0–41.5)', '–', '–', '–', 'a frame at 60 Hz: 16.7 ms', '–', '≤ 40 ms', 'NO']),
            ('the five start-up fetches inside a real start, content server 50 ms away',
             ['315.0 ms (314.0–316.0)', '–', '–', '–', '300 ms (the connections at once, then 5 requests: 6 round '
              'trips); curl, the same five one after another: failed (no run)', 'overhead over the 300 ms: 15.0 ms',
              '≤ 15 ms', 'yes']),
            ('CPU seconds of the process tree over 60 s of 720p H.264 playing at 640×360',
             ['19.50 s', '–', '–', '19.50 s', 'gst-play-1.0 alone: 10.50 s', '1.86 × GStreamer, 1.00 × chromium',
              '≤ 1.25 × GStreamer, ≤ 1.0 × chromium', 'NO, yes']),
            ('HttpReadFile, 64 MiB from loopback, in this process',
             ['105.0 ms', '–', '–', '–', 'libcurl, same options, into memory: 100.0 ms', '1.05 × libcurl',
              '≤ 1.05 × libcurl', 'yes']),
        ]
        for name, cells in cases:
            with self.subTest(row=name):
                self.assertEqual(row(out, name)[1:], cells)
        self.assertIn('\nGoals met: 10 of 17 (3 without a figure).\n', out)
        self.assertIn('\nFailed, each counted as the worst value (figures failed of those taken, all runs): bare 0 '
                      'of 1; chromium 2 of 5; gst 0 of 1; launcher_bench (clicks, fetches) 0 of 2; surf 0 of 1; '
                      'surf-eq 0 of 7; surf-name 0 of 3; vantelo 1 of 11; vantelo-name 3 of 12; vantelo-trace 0 of '
                      '3.\n', out)

    def test_every_goal_is_in_the_table(self):
        with open(GOALS) as f:
            goals = [line for line in f if line.strip() and not line.startswith('#')]
        out = self.table()
        judged = re.search(r'^Goals met: \d+ of (\d+)', out, re.M)
        self.assertEqual(int(judged.group(1)), len(goals))

    def test_what_changes_a_verdict(self):
        cases = [
            # what, figures left out, figures added, facts, row, its last cells (goal, met)
            ('a frame gap exactly at its limit', [('vantelo', 'frame-gap')],
             ['vantelo frame-gap 40', 'vantelo frame-gap 40', 'vantelo frame-gap 41'], {},
             "longest gap between a playing page's animation frames", ['≤ 40 ms', 'yes']),
            ('the frame gap failing in two runs of three', [('vantelo', 'frame-gap')],
             ['vantelo frame-gap 12', 'vantelo frame-gap -1', 'vantelo frame-gap failed'], {},
             "longest gap between a playing page's animation frames", ['≤ 40 ms', 'NO']),
            ("surf's look-ups all failed: nothing of its to take away", [('surf-name', 'lookups-name-50')],
             ['surf-name lookups-name-50 -1'] * 3, {}, 'name look-ups of the content host',
             ["the launcher's own (launcher − surf): –", '≤ 1', '?']),
            ("the launcher's look-ups all failed", [('vantelo-name', 'lookups-name-50')],
             ['vantelo-name lookups-name-50 -1'] * 3, {}, 'name look-ups of the content host',
             ["the launcher's own (launcher − surf): failed", '≤ 1', 'NO']),
            ('the video shown at another size in one run', [], ['vantelo video-shown 684x385@1'], {},
             'CPU seconds of the process tree', ['≤ 1.25 × GStreamer, ≤ 1.0 × chromium', '?, ?']),
            ('the dropping host just past 5.5 s', [('vantelo-name', 'map-drop')], ['vantelo-name map-drop 5500.1'],
             {}, 'window shown, the content host dropping every packet', ['≤ 5.5 s', 'NO']),
            ('no setting differs: surf as shipped is on equal terms', [], [], {'surf-equal-terms': 'surf'},
             'window shown (MapNotify), from exec',
             ['120.0 ms', '(same)', '113.3 ms', 'bare GTK window: 42.3 ms', '0.71 × surf, 0.75 × chromium',
              '≤ 0.85 × surf, ≤ 0.75 × chromium', 'yes, NO']),
        ]
        for what, drop, add, facts, name, cells in cases:
            with self.subTest(what):
                self.reset()
                self.edit(drop, add, facts)
                self.assertEqual(row(self.table(), name)[-len(cells):], cells)

    def test_parts_left_out(self):
        self.edit(facts={'far': '0', 'names': '0'})
        out = self.table()
        self.assertNotIn('content server 50 ms away |', out)
        self.assertNotIn('host name', out.split('\n\n')[2])  # the table itself
        # Of the 17, those of the far rows (3) and of the host name's (5) are not counted.
        self.assertIn('\nGoals met: 5 of 9 (2 without a figure).\n', out)
        self.assertIn('No private network namespace or no way to delay packets here', out)

    def test_goals_file_mistakes(self):
        cases = [
            # a goal's line, what the error says
            ('vantelo\tmap-loopback\tratio\t0.85\t× surf\t-', 'against "ratio"'),
            ('vantelo\tmap-loopbak\tratio surf-eq\t0.85\t× surf\t-', 'no row of the table shows'),
            ('vantelo-name\tmap-drop\t-\t5500\tms\t-', 'its row shows "s"'),
            ('vantelo\tframe-gap\t-\tforty\tms\t-', 'a number for its limit'),
            ('vantelo\tframe-gap\t-\t40\tms', '6 columns'),
        ]
        for line, error in cases:
            with self.subTest(line=line):
                goals = os.path.join(self.folder, 'goals.tsv')
                with open(goals, 'w') as f:
                    f.write('# program\tfigure\tagainst\tlimit\tunit\twhy\n' + line + '\n')
                result = run_table(self.folder, goals)
                self.assertEqual(result.returncode, 2)
                self.assertIn(error, result.stderr)
                self.assertEqual(result.stdout, '')


if __name__ == '__main__':
    unittest.main(verbosity=2)
