/*
** The PO-32 transfer codec in one include: frame and packet layer, payload records, the
** transfer builder, the DPSK modulator and demodulator.
*/
#ifndef PO32_H
#define PO32_H

#include "po/po32_builder.h"
#include "po/po32_frame.h"
#include "po/po32_modem.h"
#include "po/po32_params.h"
#include "po/po32_payload.h"

#endif
