/*
** The carrier oscillator shared by the PO-32 modulator and demodulator (internal).
*/
#ifndef PO32_CARRIER_H
#define PO32_CARRIER_H

/*
** Rotates the unit vector (x, y) by one sample, then pulls its length back towards 1 with one
** Newton step of 1/sqrt: g = 1.5 - 0.5 * |v|^2. Without it rounding would make the amplitude
** drift over millions of samples; with it the magnitude stays 1 to within rounding.
*/
static inline void po32_carrier_advance(float *y, float *x, float s, float c) {
    float rotated_y = c * *y + s * *x;
    float rotated_x = c * *x - s * *y;
    float gain = 1.5f - 0.5f * (rotated_y * rotated_y + rotated_x * rotated_x);
    *y = rotated_y * gain;
    *x = rotated_x * gain;
}

#endif
