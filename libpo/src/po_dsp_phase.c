/*
** Floor modulo, phase unwrapping and piecewise-linear interpolation.
*/
#include "po/po_dsp.h"

#include <math.h>

static const double pi = 3.14159265358979323846;

double po_fmod_floor(double x, double m) {
    double r = fmod(x, m);
    if (r < 0) r += m;
    /* A tiny negative remainder plus m can round up to m itself. */
    if (r >= m) r = 0;
    return r;
}

void po_unwrap(double *phases, size_t count) {
    if (phases == NULL || count <= 1) return;
    double correction = 0;
    double previous = phases[0];
    for (size_t i = 1; i < count; i++) {
        double value = phases[i];
        double d = value - previous;
        double dd = po_fmod_floor(d + pi, 2 * pi) - pi;
        /* A step of exactly +pi stays +pi rather than becoming -pi. */
        if (dd == -pi && d > 0) dd = pi;
        if (fabs(d) >= pi) correction += dd - d;
        phases[i] = value + correction;
        previous = value;
    }
}

/* The lo with xp[lo] <= x < xp[lo + 1], for xp[0] < x < xp[count - 1], by bisection. */
static size_t bracket(const double *xp, size_t count, double x) {
    size_t lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (x >= xp[mid])
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

static double between(const double *xp, const double *fp, size_t lo, double x) {
    size_t hi = lo + 1;
    return fp[lo] + (x - xp[lo]) * (fp[hi] - fp[lo]) / (xp[hi] - xp[lo]);
}

double po_interp(const double *xp, const double *fp, size_t count, double x) {
    if (xp == NULL || fp == NULL || count == 0) return 0;
    if (x <= xp[0]) return fp[0];
    if (x >= xp[count - 1]) return fp[count - 1];
    return between(xp, fp, bracket(xp, count, x), x);
}

double po_interp_hint(const double *xp, const double *fp, size_t count, double x,
                      size_t *hint) {
    if (xp == NULL || fp == NULL || count == 0 || hint == NULL) return 0;
    if (x <= xp[0]) return fp[0];
    if (x >= xp[count - 1]) return fp[count - 1];
    size_t lo;
    if (*hint < count - 1) {
        /* The interval holding x is the one before the first abscissa above x, wherever the
           walk starts, so it is the one bisection finds. */
        lo = *hint;
        while (lo > 0 && x < xp[lo]) lo--;
        while (x >= xp[lo + 1]) lo++;
    } else {
        lo = bracket(xp, count, x);
    }
    *hint = lo;
    return between(xp, fp, lo, x);
}
