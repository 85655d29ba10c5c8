/*
** Rotation of the PO-32 carrier per sample, without trigonometric calls.
*/
#include "po/po32_modem.h"

/* 6 pi: three carrier cycles per symbol. */
#define SIX_PI 18.849556f

void po32_carrier_rotation(float increment, float *s, float *c) {
    /* One eighth of the carrier's phase step, small enough for a short polynomial. */
    float theta = increment * SIX_PI * 0.125f;
    float theta2 = theta * theta;
    float theta4 = theta2 * theta2;
    float theta6 = theta4 * theta2;
    float sine =
        theta * (1.0f - theta2 * 0.16666667f + theta4 * 0.008333334f - theta6 * 0.0001984127f);
    float cosine = 1.0f - theta2 * 0.5f + theta4 * 0.041666668f - theta6 * 0.0013888889f;
    /* Double the angle three times: 2a, 4a, 8a. */
    for (int i = 0; i < 3; i++) {
        float doubled_sine = 2.0f * sine * cosine;
        float doubled_cosine = cosine * cosine - sine * sine;
        sine = doubled_sine;
        cosine = doubled_cosine;
    }
    *s = sine;
    *c = cosine;
}
