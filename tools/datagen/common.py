"""Shared helpers: deterministic random numbers, number formatting, a sine table."""
import math


class Rng:
    """32-bit xorshift generator: the same numbers on every machine and every run."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self, a=0.0, b=1.0):
        return a + (b - a) * (self.next() / 4294967296.0)

    def randint(self, a, b):
        return a + self.next() % (b - a + 1)


def f6(v):
    """A float with six decimals and no negative zero."""
    s = "%.6f" % v
    return "0.000000" if s == "-0.000000" else s


def clamp(v, a, b):
    return a if v < a else b if v > b else v


def smooth(t):
    t = clamp(t, 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


# Sine from a fixed table so that every run gives the same bits.
_SIN_N = 4096
_SIN = [round(math.sin(2.0 * math.pi * i / _SIN_N), 12) for i in range(_SIN_N + 1)]
