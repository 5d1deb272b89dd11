"""Runs one of the interpreter's own test modules, and writes what became of it: a line with the number of tests
run, then a line "OUTCOME ID" for each test that did not pass, in the order of the IDs.

Under the stock interpreter: python3 suite_runner.py MODULE RESULTS [FOLDER], where FOLDER holds the test modules of
the package "test" apart from the interpreter's own part of it.
Under the launcher, as the module init: MODULE and RESULTS are set in front of this text.
"""
import io
import sys
import unittest


def identify(test):
    return test.id() if hasattr(test, 'id') else str(test)


def run(module, results):
    stream = io.StringIO()
    outcome = unittest.TextTestRunner(stream=stream).run(unittest.defaultTestLoader.loadTestsFromName(module))
    lines = [f'{kind} {identify(test)}'
             for kind, tests in [('failure', outcome.failures), ('error', outcome.errors),
                                 ('skipped', outcome.skipped), ('expected_failure', outcome.expectedFailures)]
             for test, _ in tests]
    lines += [f'unexpected_success {identify(test)}' for test in outcome.unexpectedSuccesses]
    with open(results, 'w', encoding='utf-8') as file:
        file.write(f'run {outcome.testsRun}\n')
        file.writelines(line + '\n' for line in sorted(lines))
    with open(results + '.report', 'w', encoding='utf-8') as file:
        file.write(stream.getvalue())


def init(_):
    run(MODULE, RESULTS)


if __name__ == '__main__':
    if len(sys.argv) > 3:
        import test
        test.__path__.append(sys.argv[3])
    run(sys.argv[1], sys.argv[2])
