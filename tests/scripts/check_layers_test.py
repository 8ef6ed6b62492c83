#!/usr/bin/env python3
"""scripts/check-layers on a small tree of three libraries: platform at the
bottom, bflib above it, ipc beside bflib. Includes downward pass; an include
planted upward or sideways fails the check and is named."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w') as f:
        f.write(text)


def make_tree(root):
    write(root, 'platform/CMakeLists.txt', 'lv_add_folder_library(platform LIBS Threads::Threads)\n')
    write(root, 'platform/Low.h', '#pragma once\n#include <vector>\n')
    write(root, 'platform/Low.cpp', '#include "Low.h"\n')
    write(root, 'bflib/CMakeLists.txt', 'lv_add_folder_library(bflib LIBS platform)\n')
    write(root, 'bflib/High.h', '#pragma once\n#include "Low.h"\n')
    write(root, 'bflib/High.cpp', '#include "High.h"\n#include "Low.h"\n')
    write(root, 'ipc/CMakeLists.txt', 'lv_add_folder_library(ipc LIBS platform)\n')
    write(root, 'ipc/Side.cpp', '#include "Low.h"\n')
    write(root, 'tests/bflib/CMakeLists.txt', 'lv_add_folder_tests(bflib LIBS bflib)\n')
    write(root, 'tests/bflib/High_test.cpp', '#include "High.h"\n#include "Low.h"\n')


def run(root):
    result = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True)
    return result.returncode, result.stdout


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        make_tree(self.root)

    def tearDown(self):
        self.folder.cleanup()

    def test_includes_down_the_declared_links_pass(self):
        code, out = run(self.root)
        self.assertEqual(code, 0, out)

    def test_a_planted_upward_include_fails_and_is_named(self):
        write(self.root, 'platform/Low.cpp', '#include "Low.h"\n#include "High.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn('platform/Low.cpp: includes "High.h" of bflib, which platform does not link', out)

    def test_a_sideways_include_fails(self):
        write(self.root, 'ipc/Side.cpp', '#include "Low.h"\n#include "High.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn('ipc/Side.cpp: includes "High.h" of bflib', out)

    def test_a_test_that_includes_a_library_it_does_not_link_fails(self):
        write(self.root, 'tests/bflib/High_test.cpp', '#include "High.h"\n#include "Side.h"\n')
        write(self.root, 'ipc/Side.h', '#pragma once\n')
        code, out = run(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn('tests/bflib/High_test.cpp: includes "Side.h" of ipc', out)

    def test_a_benchmark_in_its_subsystem_folder_is_held_to_its_links(self):
        write(self.root, 'bench/ipc/RoundTrip.cmake', 'target_link_libraries(bench_${name} PRIVATE ipc)\n')
        write(self.root, 'bench/ipc/RoundTrip.cpp', '#include "Low.h"\n#include "High.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn('bench/ipc/RoundTrip.cpp: includes "High.h" of bflib', out)
        self.assertNotIn('"Low.h"', out)

    def test_a_header_beside_the_including_file_is_its_own(self):
        # A header of the including file's own folder wins over a same-named one above.
        write(self.root, 'platform/High.h', '#pragma once\n')
        write(self.root, 'platform/Low.cpp', '#include "Low.h"\n#include "High.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
