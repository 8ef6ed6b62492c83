#!/usr/bin/env python3
"""scripts/run without a display: the forms that need none reach the real
program and get its answer; a command line of window forms alone is refused
by the script before anything is built. The script runs from a copy of the
tree's scripts/run beside a build step that only notes it was called, on the
program of the build folder given."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'run')
BUILD_DIR = None


class RunScriptWithoutDisplay(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        os.makedirs(os.path.join(root, 'scripts'))
        shutil.copy(SCRIPT, os.path.join(root, 'scripts', 'run'))
        self.built = os.path.join(root, 'built')
        with open(os.path.join(root, 'scripts', 'build'), 'w') as f:
            f.write('#!/bin/sh\necho "$@" > "%s"\n' % self.built)
        os.chmod(os.path.join(root, 'scripts', 'build'), 0o755)
        self.home = os.path.join(root, 'home')
        os.makedirs(self.home)
        self.run_script = os.path.join(root, 'scripts', 'run')

    def tearDown(self):
        self.folder.cleanup()

    def run_with(self, *arguments):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
        environment['HOME'] = self.home
        environment['LV_BUILD_DIR'] = BUILD_DIR
        result = subprocess.run([self.run_script, *arguments], capture_output=True, text=True,
                                env=environment, timeout=120)
        return result.returncode, result.stdout, result.stderr

    def test_forms_without_a_window_reach_the_program(self):
        cases = [
            (['--version'], 0, 'Lumivane X7 ', 'stdout'),
            (['--help'], 0, 'Usage:', 'stdout'),
            (['-h'], 0, 'Usage:', 'stdout'),
            (['-server:'], 2, "lumivane: -server: needs a channel name", 'stderr'),
        ]
        for arguments, code, text, stream in cases:
            with self.subTest(arguments=arguments):
                if os.path.exists(self.built):
                    os.remove(self.built)
                got, out, err = self.run_with(*arguments)
                self.assertEqual(got, code, out + err)
                self.assertIn(text, out if stream == 'stdout' else err)
                self.assertNotIn('scripts/run: no display', err)
                with open(self.built) as f:
                    self.assertEqual(f.read().strip(), '--program')

    def test_window_forms_are_refused_before_the_build(self):
        for arguments in ([], [self.home], ['-no-folder-scanner', self.home]):
            with self.subTest(arguments=arguments):
                got, out, err = self.run_with(*arguments)
                self.assertEqual(got, 2, out + err)
                self.assertIn('scripts/run: no display', err)
                self.assertIn('xvfb-run -a scripts/run', err)
                self.assertFalse(os.path.exists(self.built))


if __name__ == '__main__':
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
