# SPDX-License-Identifier: MIT
"""What the build under test carries, as its CMake configuration tells the
end-to-end runs."""

import os


def carries(workaround):
    """Whether the program works around the toolkit's internals named so
    (a file in view/winsys/qt/internals/). A run started by hand, without the
    build's word, takes every workaround for carried, so that no check of one
    is skipped unasked."""
    listed = os.environ.get("VELMORA_QT_INTERNALS")
    return listed is None or workaround in listed.split(",")
