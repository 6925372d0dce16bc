"""Waiting for a condition in the Python harnesses of the program tests (the
real program under Xvfb, and larkvault.exe under Wine)."""

import time


def wait_until(predicate, timeout, what, interval=0.1):
    """Polls `predicate` until it gives a true value, which it returns; after
    `timeout` seconds fails naming `what` was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)
