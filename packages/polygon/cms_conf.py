# Read by CMS's Polygon importer (cmsImportTask -L polygon_task), which runs this file before it reads
# the tests and applies `datasets` to the test set after: the subtasks as groups with their points
# (tests 01, the sample, weighing nothing, then one group per subtask), and the test cases again,
# since the importer makes every test public and this is the only place where that can be undone.
# Each test case names its files by the digest CMS's file store gives them, as the importer's own
# records do; only the samples, test 01 (and those after it when the setter's data has several),
# are public.
import os

from cms.db import Testcase
from cmscommon.digest import path_digest

_tests = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests")


def _testcase(i):
    path = os.path.join(_tests, "%02d" % (i + 1))
    return Testcase(codename="%03d" % i, public=i < {samples}, input=path_digest(path), output=path_digest(path + ".a"))


general = {"token_mode": "disabled", "score_mode": "max_subtask"}
datasets = {"tests": {"score_type": "GroupMin", "score_type_parameters": {groups},
                      "testcases": {t.codename: t for t in map(_testcase, range({files}))}}}
