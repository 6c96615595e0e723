#!/usr/bin/env python3
# The table of one run of bench/run: each figure of the launcher next to its
# peers and its floor, with each goal of bench/goals.tsv and whether it is met.
#
# It reads the run's folder, which bench/run leaves it:
#   figures  one line a run of a figure: PROGRAM FIGURE VALUE, the value as
#            measured, -1 or anything not a number for a run that failed;
#   facts    one line a fact of the run that the table prints or decides by:
#            NAME VALUE (the runs, the smoke flag, the machine, what was left
#            out), written by bench/run after its last figure.
#
# Each figure is the median of its runs with the minimum and maximum. A failed
# run counts as the worst value, above every other: the median is "failed" once
# it is a failed run's (half the runs or more failed, or, with an even count,
# one of the two middle ones); min and max are those of the runs that did not
# fail, and the cell says how many did. Every goal is judged on the unrounded
# figure, ratio or difference of medians; only the table rounds, for reading.
#
# usage: bench/table.py [--goals FILE] RUN_FOLDER
# Prints the table; 0 whether the goals are met or not, 2 when the run's folder
# or the goals cannot be read.
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# A figure's value as bench/run writes one; anything else is a failed run.
NUMBER = re.compile(r'-?[0-9]+([.][0-9]*)?([eE][-+]?[0-9]+)?')
# What stands where there is no number: a median that is a failed run's, a
# figure that has no run at all, and a ratio or difference that cannot be taken
# (against a peer whose figure failed, or one missing).
FAILED = 'failed'
MISSING = '-'
NOT_TAKEN = '–'


class Unreadable(Exception):
    pass


def number(text):
    return float(text) if NUMBER.fullmatch(text) else None


def is_number(value):
    return isinstance(value, float)


def leading_number(text):
    """The number TEXT starts with, 0 where it starts with none, as awk reads
    one: for the values taken as they come (curl's timings, the play flags)."""
    m = re.match(r'[ \t\n]*([-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?)', text)
    return float(m.group(1)) if m else 0.0


def fields(line):
    # Split as the figures' writers and readers have always split them: on
    # spaces and tabs, none at either end.
    line = line.strip(' \t')
    return re.split('[ \t]+', line) if line else []


def read_text(path):
    with open(path, 'rb') as f:
        return f.read().decode('utf-8', 'surrogateescape')


def text_lines(text):
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return lines


class Figure:
    """The runs of one figure of one program."""

    def __init__(self, texts):
        values = [(number(t), t) for t in texts]
        # In order of value, equal ones (0 and -0) in the order of their text,
        # as sort -g has always put them.
        good = [v for v, t in sorted((v, t) for v, t in values if v is not None and not v < 0)]
        self.ok = len(good)
        self.failed = len(texts) - self.ok
        runs = len(texts)
        if not runs:
            self.median = self.low = self.high = MISSING
        elif not good:
            self.median = self.low = self.high = FAILED
        else:
            middle = (runs - 1) // 2  # the lower of the middle two where there are two
            if runs % 2:
                self.median = good[middle] if middle < self.ok else FAILED
            else:
                self.median = (good[middle] + good[middle + 1]) / 2 if middle + 1 < self.ok else FAILED
            self.low, self.high = good[0], good[-1]

    @property
    def runs(self):
        return self.ok + self.failed

    def in_seconds(self):
        """The same figure, taken in ms, in s."""
        s = Figure([])
        s.ok, s.failed = self.ok, self.failed
        s.median, s.low, s.high = (v / 1000 if is_number(v) else v for v in (self.median, self.low, self.high))
        return s


# ---- the values' arithmetic and their text ----------------------------------

def rnd(value, digits=1):
    """VALUE for the table with DIGITS decimals ("count": a whole number whole,
    else 1); anything not a number as it is."""
    if not is_number(value):
        return value
    if digits == 'count':
        return '%d' % int(value) if value == int(value) else '%.1f' % value
    return '%.*f' % (digits, value)


def cell(fig, unit):
    """A figure's cell, rounded for the table, with its failed runs."""
    digits = {'s': 2, '': 'count'}.get(unit, 1)
    u = ' ' + unit if unit else ''
    if fig.median == MISSING:
        return 'failed (no run)'
    if fig.median == FAILED:
        return 'failed (%d of %d runs)' % (fig.failed, fig.runs)
    if fig.ok <= 1:
        text = rnd(fig.median, digits) + u
    else:
        text = '%s%s (%s–%s)' % (rnd(fig.median, digits), u, rnd(fig.low, digits), rnd(fig.high, digits))
    if fig.failed > 0:
        text += ', %d of %d runs failed' % (fig.failed, fig.runs)
    return text


def ratio(a, b):
    """A ratio of medians, unrounded: a failed A stays failed; against a failed
    or missing B there is none."""
    if a == FAILED:
        return FAILED
    if is_number(a) and is_number(b) and b > 0:
        return a / b
    return NOT_TAKEN


def ratio_cell(a, b):
    r = ratio(a, b)
    return '%.2f' % r if is_number(r) else r


def less(a, b):
    """A difference of medians: failed when either is not a number (one below
    0 is a failed run's, as bench/run writes those)."""
    if not is_number(a) or not is_number(b):
        return FAILED
    if a < 0 or b < 0:
        return -1.0
    return a - b


def less_peer(a, b):
    """What is A's own beyond a peer's B: where the peer's figure failed and
    A's did not, there is nothing to take away."""
    if b == FAILED and a != FAILED:
        return NOT_TAKEN
    return less(a, b)


# ---- the goals ----------------------------------------------------------------

class Goal:
    """One line of the goals file: program, figure, against, limit, unit, why
    (tab-separated, "-" for none)."""

    def __init__(self, where, columns):
        if len(columns) != 6:
            raise Unreadable('%s: 6 columns, tab-separated, not %d' % (where, len(columns)))
        self.where = where
        self.program, self.figure, against, self.limit_text, unit, why = (
            '' if c == '-' else c for c in columns)
        self.unit, self.why = unit, why
        self.limit = number(self.limit_text)
        if not self.program or not self.figure or self.limit is None:
            raise Unreadable('%s: a goal needs a program, a figure and a number for its limit' % where)
        words = against.split()
        self.kind, rest = (words[0], words[1:]) if words else ('median', [])
        self.floor = None
        self.other = None
        if not words:
            pass
        elif self.kind == 'ratio' and 1 <= len(rest) <= 2:
            self.other = (rest[0], rest[1] if len(rest) == 2 else self.figure)
        elif self.kind == 'minus' and len(rest) == 1 and number(rest[0]) is not None:
            self.floor = number(rest[0])
        elif self.kind == 'minus' and 1 <= len(rest) <= 2:
            self.other = (rest[0], rest[1] if len(rest) == 2 else self.figure)
        else:
            raise Unreadable('%s: against "%s": "-", "ratio PROGRAM [FIGURE]", "minus PROGRAM [FIGURE]" '
                             'or "minus NUMBER"' % (where, against))

    def words(self):
        return '≤ ' + self.limit_text + (' ' + self.unit if self.unit else '') + (
            ' (' + self.why + ')' if self.why else '')

    def shown_in(self, program, figure, minus):
        """Whether the row of FIGURE of PROGRAM shows this goal: a figure's own
        row its goals against a peer, a floor or a bound; the row of its
        difference to MINUS (PROGRAM, FIGURE) the goals on that difference."""
        if (self.program, self.figure) != (program, figure):
            return False
        if minus is None:
            return self.kind != 'minus' or self.floor is not None
        return self.kind == 'minus' and self.other == minus


def read_goals(path):
    goals = []
    for i, line in enumerate(text_lines(read_text(path)), 1):
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        goals.append(Goal('%s:%d' % (path, i), line.split('\t')))
    return goals


# ---- the run ------------------------------------------------------------------

FACTS = ('smoke', 'runs', 'video-runs', 'video-seconds', 'video-width', 'video-height', 'measured', 'cores',
         'memory-kib', 'kernel', 'in-container', 'engine-dmabuf-renderer-disabled', 'engine-sandbox',
         'surf-equal-terms', 'surf-equal-terms-env', 'chromium-binary', 'chromium-wrapper',
         'chromium-window-size', 'far', 'delay-ms', 'delay-kind', 'connect-s', 'fetch-s', 'names', 'name-host',
         'drop-address', 'silent-address')


def read_facts(path):
    facts = {}
    for line in text_lines(read_text(path)):
        name, _, value = line.partition(' ')
        facts[name] = value
    missing = [name for name in FACTS if name not in facts]
    if missing:
        raise Unreadable('%s: no %s' % (path, ', '.join(missing)))
    return facts


class Table:
    """The table of a run's figures (RECORDS, the lines of its figures file as
    fields) and FACTS, with GOALS."""

    def __init__(self, records, facts, goals):
        self.records = records
        self.facts = facts
        self.goals = goals
        self.verdicts = []
        self.shown = set()
        self.surf_eq = facts['surf-equal-terms']
        self.figures = {}

    def fact(self, name):
        return self.facts[name]

    def on(self, name):
        return self.facts[name] == '1'

    def runs_of(self, program, figure):
        return [f[2] if len(f) > 2 else '' for f in self.records
                if len(f) > 1 and f[0] == program and f[1] == figure]

    def fig(self, program, figure):
        if (program, figure) not in self.figures:
            self.figures[program, figure] = Figure(self.runs_of(program, figure))
        return self.figures[program, figure]

    def med(self, program, figure):
        return self.fig(program, figure).median

    def mr(self, program, figure, digits=1):
        return rnd(self.med(program, figure), digits)

    def seen(self, program, figure):
        """The values a figure took, each once: the video's sizes."""
        return ' '.join(sorted(set(self.runs_of(program, figure))))

    # The video's size on the screen, each run's: the same in every program, or
    # the video's goals are not judged (a program showing it smaller has less
    # to paint).
    def video_equal(self):
        size = '%sx%s' % (self.fact('video-width'), self.fact('video-height'))
        for program in ('vantelo', 'chromium', 'gst'):
            want = size if program == 'gst' else size + '@1'
            sizes = self.seen(program, 'video-shown')
            if sizes and sizes != want:
                return False
        return True

    # ---- goals --------------------------------------------------------------

    def judge(self, value, limit):
        if value == FAILED:
            verdict = 'NO'
        elif not is_number(value):
            verdict = '?'
        else:
            verdict = 'yes' if value <= limit else 'NO'
        self.verdicts.append(verdict)
        return verdict

    def program(self, name):
        return self.surf_eq if name == 'surf-eq' else name

    def goal_value(self, goal, seconds):
        def med(program, figure):
            fig = self.fig(self.program(program), figure)
            return (fig.in_seconds() if seconds else fig).median
        if goal.figure.startswith('video-') and not self.video_equal():
            return NOT_TAKEN
        value = med(goal.program, goal.figure)
        if goal.kind == 'ratio':
            return ratio(value, med(*goal.other))
        if goal.kind == 'minus' and goal.floor is not None:
            return less(value, goal.floor)
        if goal.kind == 'minus':
            other = med(*goal.other)
            # Less a peer's figure, what is left is the launcher's own part,
            # which a peer that failed leaves unknown; less the launcher's own
            # figure at another distance, one that failed fails the difference.
            if self.program(goal.other[0]) != self.program(goal.program):
                return less_peer(value, other)
            return less(value, other)
        return value

    def goal_cells(self, program, figure, unit, minus=None, seconds=False):
        """The goal and met cells of the row that shows FIGURE of PROGRAM in
        UNIT, or, with MINUS, its difference to that figure."""
        words, verdicts = [], []
        for goal in self.goals:
            if not goal.shown_in(program, figure, minus):
                continue
            if goal.kind != 'ratio' and goal.unit != unit:
                raise Unreadable('%s: the goal is in "%s", its row shows "%s"' % (goal.where, goal.unit, unit))
            self.shown.add(goal)
            words.append(goal.words())
            verdicts.append(self.judge(self.goal_value(goal, seconds), goal.limit))
        if not words:
            return '– | –'
        return '%s | %s' % (', '.join(words), ', '.join(verdicts))

    # ---- the rows -----------------------------------------------------------

    def row_start(self, name, figure, unit, floor):
        """A start's row: the launcher, both surfs and chromium."""
        v, s, c = self.fig('vantelo', figure), self.fig(self.surf_eq, figure), self.fig('chromium', figure)
        if self.surf_eq != 'surf-eq':
            shipped = '(same)'
        elif not self.fig('surf', figure).runs:
            shipped = '(not run)'
        else:
            shipped = cell(self.fig('surf', figure), unit)
        return '| %s | %s | %s | %s | %s | %s | %s × surf, %s × chromium | %s |' % (
            name, cell(v, unit), cell(s, unit), shipped, cell(c, unit), floor,
            ratio_cell(v.median, s.median), ratio_cell(v.median, c.median), self.goal_cells('vantelo', figure, unit))

    def row_name(self, name, figure, unit, floor):
        """A start's row with the content base a host name: the launcher and surf."""
        v, s = self.fig('vantelo-name', figure), self.fig('surf-name', figure)
        return '| %s | %s | %s | (not run) | (not run) | %s | %s × surf | %s |' % (
            name, cell(v, unit), cell(s, unit), floor, ratio_cell(v.median, s.median),
            self.goal_cells('vantelo-name', figure, unit))

    def lines(self):
        return self.header() + [''] + self.rows() + [''] + self.summary() + [''] + self.notes()

    def header(self):
        out = []
        far, names = self.on('far'), self.on('names')
        if self.on('smoke'):
            out.append('SMOKE RUN (%s run(s), %s s of video, %s video run(s)) on %s:' % (
                self.fact('runs'), self.fact('video-seconds'), self.fact('video-runs'), self.fact('measured')))
            out.append('it checks that every figure is produced. Its figures are not measurements.')
        else:
            memory = self.fact('memory-kib')
            memory = '%.0f GiB' % (leading_number(memory) / 1048576) if memory else ''
            out.append('Measured %s on %s cores, %s, %s, software rendering; %s interleaved runs (%s for video), '
                       'median (min–max).' % (self.fact('measured'), self.fact('cores'), memory, self.fact('kernel'),
                                              self.fact('runs'), self.fact('video-runs')))
        out.append('')
        sandbox = self.fact('engine-sandbox')
        out.append("The launcher's engine settings, from its start-up trace: DMA-BUF renderer disabled: %s; "
                   "sandbox: %s%s." % (
                       self.fact('engine-dmabuf-renderer-disabled') or 'no', sandbox or '?',
                       ' (in a container the engine spawns its processes without bubblewrap all the same)'
                       if self.on('in-container') and sandbox == '1' else ''))
        out.append('surf on equal terms: %s. surf as Debian ships it: DMA-BUF renderer on, no sandbox. chromium: '
                   '--no-sandbox (it runs as root here), --disable-gpu, --force-device-scale-factor=1.' % (
                       self.fact('surf-equal-terms-env') or 'as shipped, since no setting differs'))
        out.append("Every program is timed from the exec of its own binary: chromium from that of %s, which "
                   "Debian's wrapper script %s execs, surf on the launcher's settings from surf's own exec, after "
                   "env's." % (self.fact('chromium-binary'), self.fact('chromium-wrapper')))
        out.append('A failed run (a crash, a time-out, no figure) counts as the worst value; each cell says how many '
                   'runs failed. Goals are judged on the unrounded figures; the table rounds them.')
        if far:
            out.append('Content server %d ms away (%s): one TCP connect took %.1f ms and one caption fetch by curl '
                       '%.1f ms (2 round trips: connect, request).' % (
                           2 * int(self.fact('delay-ms')), self.fact('delay-kind'),
                           leading_number(self.fact('connect-s')) * 1000,
                           leading_number(self.fact('fetch-s')) * 1000))
        else:
            out.append('No private network namespace or no way to delay packets here: the figures with the content '
                       'server 50 ms away are missing.')
        if names:
            out.append("Content base as a host name: http://%s, answered by dnsmasq on 127.0.0.1 (5 min TTL) "
                       "through the run's own resolv.conf, for the launcher and surf alike; where the server is far, "
                       "the resolver is as far. The content host dropping packets: %s (an iptables DROP on input); "
                       "the silent server: %s:80 (bench/silent_server)." % (
                           self.fact('name-host'), self.fact('drop-address'), self.fact('silent-address')))
        else:
            out.append('No private network and mount namespace or no dnsmasq here: the figures with the content '
                       'base as a host name are missing.')
        return out

    def rows(self):
        out = []
        far, names = self.on('far'), self.on('names')
        video_w, video_h = self.fact('video-width'), self.fact('video-height')
        surf = 'surf' if self.surf_eq == 'surf' else "surf, launcher's settings"
        out.append('| figure | this program | %s | surf, as Debian ships it | chromium | floor | ratio (equal terms) '
                   '| goal | met |' % surf)
        out.append('| --- | --- | --- | --- | --- | --- | --- | --- | --- |')

        out.append(self.row_start('window shown (MapNotify), from exec', 'map-loopback', 'ms',
                                  'bare GTK window: ' + cell(self.fig('bare', 'map-loopback'), 'ms')))
        out.append(self.row_start('home page loaded (its load event), from exec', 'load-loopback', 'ms', '–'))
        out.append(self.row_start('PSS of the process tree, 3 s after the load', 'pss', 'MiB', '–'))
        if far:
            out.append(self.row_start('window shown, content server 50 ms away', 'map-far', 'ms', '–'))
            out.append(self.row_start('home page loaded, content server 50 ms away', 'load-far', 'ms', '–'))
            added = [rnd(less(self.med(p, 'map-far'), self.med(p, 'map-loopback')))
                     for p in ('vantelo', self.surf_eq, 'chromium')]
            out.append('| what 50 ms of distance adds to window shown (medians, far − loopback) | %s ms | %s ms | – '
                       '| %s ms | 300 ms: the five connections at once, then the five requests one after another '
                       '(6 round trips; one fetch after another: 500 ms) | – | %s |' % (
                           *added, self.goal_cells('vantelo', 'map-far', 'ms', minus=('vantelo', 'map-loopback'))))
        if names:
            out.append(self.row_name('window shown, content base a host name, resolver and server near',
                                     'map-name-near', 'ms', '–'))
            out.append(self.row_name('home page loaded, host name, near', 'load-name-near', 'ms', '–'))
            for d in (50, 200):
                out.append(self.row_name('window shown, host name, resolver and server %d ms away' % d,
                                         'map-name-%d' % d, 'ms', '–'))
                out.append(self.row_name('home page loaded, host name, %d ms away' % d, 'load-name-%d' % d, 'ms',
                                         '–'))
                # With a name, its look-up comes before everything else: one round trip more.
                added = [rnd(less(self.med(p, 'map-name-%d' % d), self.med(p, 'map-name-near')))
                         for p in ('vantelo-name', 'surf-name')]
                out.append('| what %d ms of distance adds to window shown, host name (medians, far − near) | %s ms '
                           '| %s ms | – | – | %d ms: the look-up, the five connections at once, the five requests '
                           'one after another (7 round trips) | – | %s |' % (
                               d, *added, 7 * d,
                               self.goal_cells('vantelo-name', 'map-name-%d' % d, 'ms',
                                               minus=('vantelo-name', 'map-name-near'))))
            lv, ls = self.fig('vantelo-name', 'lookups-name-50'), self.fig('surf-name', 'lookups-name-50')
            out.append("| name look-ups of the content host per start, counted at the resolver (questions for its "
                       "IPv4 address), 50 ms away | %s (IPv6: %s) | %s (IPv6: %s) | – | – | the engine's own, as "
                       "surf's | the launcher's own (launcher − surf): %s | %s |" % (
                           cell(lv, ''), self.mr('vantelo-name', 'aaaa-name-50', 'count'),
                           cell(ls, ''), self.mr('surf-name', 'aaaa-name-50', 'count'),
                           rnd(less_peer(lv.median, ls.median), 'count'),
                           self.goal_cells('vantelo-name', 'lookups-name-50', '',
                                           minus=('surf-name', 'lookups-name-50'))))
            for figure, what in (('map-drop', 'the content host dropping every packet'),
                                 ('map-silent', 'the content server taking connections and never answering')):
                out.append('| window shown, %s | %s | – | – | – | – | – | %s |' % (
                    what, cell(self.fig('vantelo-name', figure).in_seconds(), 's'),
                    self.goal_cells('vantelo-name', figure, 's', seconds=True)))
        if far:
            out.append("| longest gap between a playing page's animation frames during a LinkButton click's fetch "
                       "(pointer on 按钮1), content server 50 ms away | %s | – | – | – | a frame at 60 Hz: 16.7 ms "
                       "| – | %s |" % (cell(self.fig('vantelo', 'frame-gap'), 'ms'),
                                       self.goal_cells('vantelo', 'frame-gap', 'ms')))
        out.append('| the five start-up fetches inside a real start (trace: created handler start to end), loopback '
                   '| %s | – | – | – | – | – | %s |' % (
                       cell(self.fig('vantelo-trace', 'fetches-loopback'), 'ms'),
                       self.goal_cells('vantelo-trace', 'fetches-loopback', 'ms')))
        if far:
            ff = self.fig('vantelo-trace', 'fetches-far')
            floor = 6 * 2 * int(self.fact('delay-ms'))
            out.append('| the five start-up fetches inside a real start, content server 50 ms away | %s | – | – | – '
                       '| 300 ms (the connections at once, then 5 requests: 6 round trips); curl, the same five one '
                       'after another: %s | overhead over the 300 ms: %s ms | %s |' % (
                           cell(ff, 'ms'), cell(self.fig('curl', 'five-far'), 'ms'),
                           rnd(less(ff.median, float(floor))), self.goal_cells('vantelo-trace', 'fetches-far', 'ms')))
            cf = self.fig('own', 'click_far')
            out.append("| LinkButton click (Space) to the new page's load event, content server 50 ms away | %s | – "
                       "| – | – | 150 ms (address file: 2 round trips; page: 1 on a kept connection) | overhead: %s ms "
                       "| %s |" % (cell(cf, 'ms'), rnd(less(cf.median, 150.0)),
                                   self.goal_cells('own', 'click_far', 'ms')))
        out.append("| LinkButton click (Space) to the new page's load event, loopback | %s | – | – | – | – | – "
                   "| %s |" % (cell(self.fig('own', 'click_loopback'), 'ms'),
                               self.goal_cells('own', 'click_loopback', 'ms')))
        for figure, unit, what in (
                ('video-cpu', 's', 'CPU seconds of the process tree over %s s of 720p H.264 playing at %s×%s' % (
                    self.fact('video-seconds'), video_w, video_h)),
                ('video-pss', 'MiB', 'PSS of the process tree at the end of the video')):
            v, g, c = self.fig('vantelo', figure), self.fig('gst', figure), self.fig('chromium', figure)
            out.append('| %s | %s | – | – | %s | gst-play-1.0 alone: %s | %s × GStreamer, %s × chromium | %s |' % (
                what, cell(v, unit), cell(c, unit), cell(g, unit), ratio_cell(v.median, g.median),
                ratio_cell(v.median, c.median), self.goal_cells('vantelo', figure, unit)))
        for size, what, peer in (('64MiB', 'HttpReadFile, 64 MiB from loopback, in this process',
                                  'libcurl, same options, into memory'),
                                 ('256MiB', 'HttpReadFile, 256 MiB', 'libcurl')):
            f, lib = self.fig('own', 'fetch_' + size), self.fig('own', 'libcurl_' + size)
            out.append('| %s | %s | – | – | – | %s: %s | %s × libcurl | %s |' % (
                what, cell(f, 'ms'), peer, cell(lib, 'ms'), ratio_cell(f.median, lib.median),
                self.goal_cells('own', 'fetch_' + size, 'ms')))
        return out

    def summary(self):
        out = []
        unknown = self.verdicts.count('?')
        out.append('Goals met: %d of %d%s.' % (self.verdicts.count('yes'), len(self.verdicts),
                                              ' (%d without a figure)' % unknown if unknown else ''))
        out.append('Failed, each counted as the worst value (figures failed of those taken, all runs): %s.' %
                   self.failed_runs())
        return out

    def notes(self):
        out = ['Notes from the same run:']
        far, names = self.on('far'), self.on('names')
        out.append("- curl's own transfer time for the 64 MiB (`curl -w '%%{time_total}'`, to /dev/null, so without "
                   "the page faults of a body in memory): %s." % cell(self.fig('own', 'curl_transfer_64MiB'), 'ms'))
        trace = [self.mr('vantelo-trace', step + '-loopback') for step in (
            'pre-main', 'toolkit', 'build', 'before-view', 'engine-view', 'navigation', 'after-navigation',
            'held-events', 'fetches', 'first-fetch', 'later-fetches', 'show', 'to-map')]
        out.append("- the launcher's start-up steps (trace, loopback, medians): exec to main %s ms; toolkit %s ms; "
                   "window and controls built %s ms (before the engine's view %s ms, the view %s ms, the start of "
                   "its navigation %s ms, the rest %s ms); held events %s ms; the five fetches %s ms (the first %s "
                   "ms, the other four %s ms); to the show %s ms; show to the MapNotify %s ms." % tuple(trace))
        if far:
            out.append('- the five fetches with the content server 50 ms away (trace, medians): the first %s ms, the '
                       'other four %s ms (the five are written together once all have ended: floor 300 ms, then '
                       'nothing).' % (self.mr('vantelo-trace', 'first-fetch-far'),
                                      self.mr('vantelo-trace', 'later-fetches-far')))
        if names:
            out.append('- name look-ups of the content host per start at the resolver (questions for its IPv4 '
                       'address, medians), the launcher and surf: near %s and %s, 200 ms away %s and %s; the '
                       'launcher with the content host dropping packets %s, with the silent server %s.' % (
                           self.mr('vantelo-name', 'lookups-name-near', 'count'),
                           self.mr('surf-name', 'lookups-name-near', 'count'),
                           self.mr('vantelo-name', 'lookups-name-200', 'count'),
                           self.mr('surf-name', 'lookups-name-200', 'count'),
                           self.mr('vantelo-name', 'lookups-drop', 'count'),
                           self.mr('vantelo-name', 'lookups-silent', 'count')))
        if far:
            out.append("- a pointer click on 按钮1 to its navigation (the page's fragment changing), content server "
                       "50 ms away, the runs of the frame gap: %s (floor: the address file's 2 round trips, 100 "
                       "ms)." % cell(self.fig('vantelo', 'click-navigated'), 'ms'))
        out.append("- the traced build's own window shown, loopback: %s (the untraced build's: %s)." % (
            cell(self.fig('vantelo-trace', 'map-loopback'), 'ms'), cell(self.fig('vantelo', 'map-loopback'), 'ms')))
        out.append('- the video on the screen (device pixels, at device scale): the launcher %s in a viewport of %s; '
                   'chromium %s in %s (its window asked for %s); gst-play-1.0 %s.' % (
                       self.seen('vantelo', 'video-shown'), self.seen('vantelo', 'video-viewport'),
                       self.seen('chromium', 'video-shown'), self.seen('chromium', 'video-viewport'),
                       self.fact('chromium-window-size') or 'its own size', self.seen('gst', 'video-shown')))
        if not self.video_equal():
            out.append('- NOT ON EQUAL TERMS: the video was not shown at %s×%s in every program, so its goals are '
                       'not judged.' % (self.fact('video-width'), self.fact('video-height')))
        for program in ('vantelo', 'chromium', 'gst'):
            played = sum(leading_number(t) for t in self.runs_of(program, 'video-playing'))
            line = '- video in %s: played through the window in %s of %s runs' % (
                program, awk_print(played), self.fact('video-runs'))
            if self.med(program, 'video-dropped') != MISSING:
                line += '; frames dropped: %s %%' % self.mr(program, 'video-dropped')
            if self.med(program, 'video-position') != MISSING:
                line += '; position at the end: %s s' % self.mr(program, 'video-position')
            out.append(line + '.')
        return out

    def failed_runs(self):
        """Per program, the figures' runs that failed of those taken, the
        uncounted starts and the video's sizes and play flags left out."""
        taken, failed = {}, {}
        for f in self.records:
            program = f[0] if f else ''
            figure = f[1] if len(f) > 1 else ''
            value = f[2] if len(f) > 2 else ''
            if re.search('warmup|settings|video-shown|video-viewport|video-playing', figure):
                continue
            taken[program] = taken.get(program, 0) + 1
            v = number(value)
            if v is None or v < 0:
                failed[program] = failed.get(program, 0) + 1
        return '; '.join(sorted('%s %d of %d' % ('launcher_bench (clicks, fetches)' if p == 'own' else p,
                                                  failed.get(p, 0), n) for p, n in taken.items()))


def awk_print(value):
    # A sum as awk prints one: whole numbers whole, others to 6 digits.
    return '%d' % value if value == int(value) else '%.6g' % value


def main(argv):
    parser = argparse.ArgumentParser(description="bench/run's table of one run, from the run's folder.")
    parser.add_argument('--goals', default=os.path.join(HERE, 'goals.tsv'), help='the goals (bench/goals.tsv)')
    parser.add_argument('run', help="the run's folder, with its figures and facts")
    args = parser.parse_args(argv)
    try:
        goals = read_goals(args.goals)
        facts = read_facts(os.path.join(args.run, 'facts'))
        records = [fields(line) for line in text_lines(read_text(os.path.join(args.run, 'figures')))]
        table = Table(records, facts, goals)
        lines = table.lines()
        # A goal that no row shows would never be judged: a figure misspelt in
        # the goals, or one the table has no row for. Asked of a table with
        # every part on, so that a run without the far rows does not hide one.
        whole = Table(records, dict(facts, far='1', names='1'), goals)
        whole.lines()
        unshown = [goal.where for goal in goals if goal not in whole.shown]
        if unshown:
            raise Unreadable('no row of the table shows the goal at %s' % ', '.join(unshown))
    except (OSError, Unreadable) as e:
        print('bench/table.py: %s' % e, file=sys.stderr)
        return 2
    sys.stdout.buffer.write(('\n'.join(lines) + '\n').encode('utf-8', 'surrogateescape'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
