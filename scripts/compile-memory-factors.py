#!/usr/bin/env python3
"""Measures what compiling a script text costs in memory, as the README states it.

For each kind of text (one line repeated to the given sizes), the largest
resident size of tvk-script-runner compiling and running it, less that of an
empty program, over the text's size. Usage:

    scripts/compile-memory-factors.py build/tests/runner/tvk-script-runner [BYTES...]

(default sizes 800000 and 4000000). Needs /usr/bin/time (Debian's time).
"""
import os
import subprocess
import sys
import tempfile


def peak_bytes(runner, path):
    done = subprocess.run(['/usr/bin/time', '-f', '%M', runner, path], capture_output=True, text=True)
    return int(done.stderr.strip().split('\n')[-1]) * 1024, done.returncode


def repeated(line, size):
    return line * max(1, size // len(line))


def numbered(pattern, size, limit=None):
    parts, total, i = [], 0, 0
    while total < size and (limit is None or i < limit):
        part = pattern % i
        parts.append(part)
        total += len(part)
        i += 1
    return ''.join(parts), i


MAIN = 'int main() { return 0; }\n'


def texts(size):
    kinds = {}
    kinds['statements of long names'] = (
        'double total_distance_travelled, current_speed_of_the_ship, elapsed_time_in_frames;\n' +
        repeated('total_distance_travelled = total_distance_travelled + '
                 'current_speed_of_the_ship * elapsed_time_in_frames;\n', size) + MAIN)
    kinds['statements holding a long string'] = (
        'char *s;\n' + repeated('s = "the quick brown fox jumps over the lazy dog, again and again";\n', size) + MAIN)
    kinds['x = x + 1;'] = 'int x;\n' + repeated('x = x + 1;\n', size) + MAIN
    kinds['statements dense with operators'] = (
        'int a, b, c, d, e, g, h, x;\n' + repeated('x=(a+b)*(c-d)/(e|1)^(g&h)%(a+1)<<(b>>c);\n', size) + MAIN)
    kinds['a = f(a);'] = 'int a; int f(int v) { return v; }\n' + repeated('a = f(a);\n', size) + MAIN
    members = ' '.join('int m%d;' % j for j in range(100))
    structs, _ = numbered('struct s%d { ' + members.replace('%', '%%') + ' };\n', size)
    kinds['structures of 100 members'] = structs + MAIN
    # The globals stop short of the limit of 65,536 names.
    text, count = numbered('int global_%d;\n', size, 65000)
    kinds['int global_N; (%d of them)' % count] = text + MAIN
    text, count = numbered('int g%d;\n', size, 65000)
    kinds['int gN; (%d of them)' % count] = text + MAIN
    text, _ = numbered('L%d: ;\n', size)
    kinds['labels'] = 'int main() {\n' + text + 'return 0;\n}\n'
    text, count = numbered('int m%d;\n', size)
    kinds['one structure of %d members' % count] = 'struct big {\n' + text + '};\n' + MAIN
    return kinds


def main():
    runner = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or [800000, 4000000]
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, 'empty.c')
        with open(empty, 'w') as out:
            out.write(MAIN)
        base, _ = peak_bytes(runner, empty)
        print('empty program: %.1f MB resident' % (base / 1e6))
        for size in sizes:
            for name, text in texts(size).items():
                path = os.path.join(folder, 'text.c')
                with open(path, 'w') as out:
                    out.write(text)
                peak, code = peak_bytes(runner, path)
                note = '' if code == 0 else ' (exit %d)' % code
                print('%-40s %4.1f MB: %5.1f times the text%s' % (name, len(text) / 1e6, (peak - base) / len(text), note),
                      flush=True)


if __name__ == '__main__':
    main()
