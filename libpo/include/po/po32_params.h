/*
** The PO-32 voice parameter record: 21 numbers, nominally 0..1, always in this order — in
** memory, in the JSON forms and on the wire. The synth gives them their sound, the packet codec
** their transfer encoding.
*/
#ifndef PO32_PARAMS_H
#define PO32_PARAMS_H

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_PARAM_COUNT 21

enum po32_param_index {
    PO32_PARAM_OSC_WAVE = 0,
    PO32_PARAM_OSC_FREQ,
    PO32_PARAM_OSC_ATK,
    PO32_PARAM_OSC_DCY,
    PO32_PARAM_MOD_MODE,
    PO32_PARAM_MOD_RATE,
    PO32_PARAM_MOD_AMT,
    PO32_PARAM_NFIL_MOD,
    PO32_PARAM_NFIL_FRQ,
    PO32_PARAM_NFIL_Q,
    PO32_PARAM_NENV_MOD,
    PO32_PARAM_NENV_ATK,
    PO32_PARAM_NENV_DCY,
    PO32_PARAM_MIX,
    PO32_PARAM_DIST_AMT,
    PO32_PARAM_EQ_FREQ,
    PO32_PARAM_EQ_GAIN,
    PO32_PARAM_LEVEL,
    PO32_PARAM_OSC_VEL,
    PO32_PARAM_N_VEL,
    PO32_PARAM_MOD_VEL
};

/* 21 consecutive single-precision floats, indexed by enum po32_param_index. */
typedef struct po32_patch_params {
    float values[PO32_PARAM_COUNT];
} po32_patch_params;

/* Sets all 21 values to 0. A null record is ignored. */
void po32_patch_params_zero(po32_patch_params *params);

#ifdef __cplusplus
}
#endif

#endif
