// The House Kit: sixteen sounds, each an end A and the changes that make its end B, so that
// turning the morph knob opens a kick up, lets a hat ring longer or tunes a tom down.
import type { Params } from "./types";

interface FactorySound {
  readonly name: string;
  readonly a: Params;
  /** Where end B differs from end A. */
  readonly b: Partial<Params>;
}

export const FACTORY_SOUNDS = [
  {
    name: "Kick",
    a: { oscWave: 0, oscFreq: 0.138324, oscAtk: 0, oscDcy: 0.604304, modMode: 0, modRate: 0.613545, modAmt: 0.666667, nfilMod: 1, nfilFrq: 0.69897, nfilQ: 0.16902, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.058697, mix: 0.35, distAmt: 0.2, eqFreq: 0.181356, eqGain: 0.5375, level: 0.840984, oscVel: 0.2, nVel: 0.2, modVel: 0.1 },
    b: { oscFreq: 0.1206, oscDcy: 0.6514, modRate: 0.5889, modAmt: 0.6875, mix: 0.3, distAmt: 0.35 },
  },
  {
    name: "Kick Short",
    a: { oscWave: 0, oscFreq: 0.1541, oscAtk: 0, oscDcy: 0.4475, modMode: 0, modRate: 0.7979, modAmt: 0.6458, nfilMod: 1, nfilFrq: 0.767, nfilQ: 0.169, nenvMod: 0, nenvAtk: 0, nenvDcy: 0, mix: 0.25, distAmt: 0.3, eqFreq: 0.2177, eqGain: 0.525, level: 0.8203, oscVel: 0.3, nVel: 0.3, modVel: 0.2 },
    b: { oscFreq: 0.1728, oscDcy: 0.382, modRate: 0.8656, modAmt: 0.6042, distAmt: 0.45 },
  },
  {
    name: "Snare",
    a: { oscWave: 0.5, oscFreq: 0.322, oscAtk: 0, oscDcy: 0.382, modMode: 0, modRate: 0.8392, modAmt: 0.5625, nfilMod: 1, nfilFrq: 0.6514, nfilQ: 0.2158, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.4263, mix: 0.62, distAmt: 0.15, eqFreq: 0.7477, eqGain: 0.525, level: 0.8041, oscVel: 0.4, nVel: 0.5, modVel: 0.2 },
    b: { oscWave: 0, oscFreq: 0.3404, oscDcy: 0.3333, nfilFrq: 0.7477, nenvDcy: 0.4717, mix: 0.72 },
  },
  {
    name: "Clap",
    a: { oscWave: 0, oscFreq: 0.534, oscAtk: 0, oscDcy: 0.1003, modMode: 0, modRate: 0.898, modAmt: 0.5, nfilMod: 0.5, nfilFrq: 0.5927, nfilQ: 0.2954, nenvMod: 1, nenvAtk: 0, nenvDcy: 0.4475, mix: 0.92, distAmt: 0.1, eqFreq: 0.625, eqGain: 0.5375, level: 0.8203, oscVel: 0.3, nVel: 0.6, modVel: 0.2 },
    b: { nfilFrq: 0.6344, nfilQ: 0.2602, nenvDcy: 0.5266 },
  },
  {
    name: "Rim",
    a: { oscWave: 0.5, oscFreq: 0.6431, oscAtk: 0, oscDcy: 0.1814, modMode: 0, modRate: 0.973, modAmt: 0.526, nfilMod: 1, nfilFrq: 0.7254, nfilQ: 0.2, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.0264, mix: 0.25, distAmt: 0.25, eqFreq: 0.6667, eqGain: 0.55, level: 0.7878, oscVel: 0.3, nVel: 0.3, modVel: 0.1 },
    b: { oscFreq: 0.6805, oscDcy: 0.1326, mix: 0.35 },
  },
  {
    name: "Closed Hat",
    a: { oscWave: 1, oscFreq: 0.4407, oscAtk: 0, oscDcy: 0.159, modMode: 1, modRate: 0.9107, modAmt: 0.75, nfilMod: 1, nfilFrq: 0.858, nfilQ: 0.1806, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.2177, mix: 0.85, distAmt: 0.1, eqFreq: 0.8844, eqGain: 0.5375, level: 0.7716, oscVel: 0.3, nVel: 0.5, modVel: 0.1 },
    b: { oscDcy: 0.2594, nfilFrq: 0.8257, nenvDcy: 0.301 },
  },
  {
    name: "Open Hat",
    a: { oscWave: 1, oscFreq: 0.4407, oscAtk: 0, oscDcy: 0.4337, modMode: 1, modRate: 0.9107, modAmt: 0.75, nfilMod: 1, nfilFrq: 0.848, nfilQ: 0.1806, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.5266, mix: 0.85, distAmt: 0.1, eqFreq: 0.8844, eqGain: 0.5375, level: 0.7554, oscVel: 0.3, nVel: 0.5, modVel: 0.1 },
    b: { oscDcy: 0.534, nenvDcy: 0.615 },
  },
  {
    name: "Ride",
    a: { oscWave: 1, oscFreq: 0.4824, oscAtk: 0, oscDcy: 0.6514, modMode: 0.5, modRate: 0.9041, modAmt: 0.6979, nfilMod: 0.5, nfilFrq: 0.8761, nfilQ: 0.2352, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.6667, mix: 0.55, distAmt: 0.05, eqFreq: 0.8257, eqGain: 0.525, level: 0.7392, oscVel: 0.3, nVel: 0.4, modVel: 0.1 },
    b: { oscFreq: 0.4601, nfilFrq: 0.8373, nenvDcy: 0.7347 },
  },
  {
    name: "Low Tom",
    a: { oscWave: 0, oscFreq: 0.2145, oscAtk: 0, oscDcy: 0.5411, modMode: 0, modRate: 0.644, modAmt: 0.5365, nfilMod: 0, nfilFrq: 0.5927, nfilQ: 0.169, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.2594, mix: 0.12, distAmt: 0.15, eqFreq: 0.2594, eqGain: 0.525, level: 0.8203, oscVel: 0.4, nVel: 0.3, modVel: 0.3 },
    b: { oscFreq: 0.197, oscDcy: 0.5927, modRate: 0.6135, modAmt: 0.5521, nfilFrq: 0.5663, nenvDcy: 0.301, eqFreq: 0.2468 },
  },
  {
    name: "Mid Tom",
    a: { oscWave: 0, oscFreq: 0.2687, oscAtk: 0, oscDcy: 0.5188, modMode: 0, modRate: 0.644, modAmt: 0.5365, nfilMod: 0, nfilFrq: 0.5927, nfilQ: 0.169, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.2594, mix: 0.12, distAmt: 0.15, eqFreq: 0.2594, eqGain: 0.525, level: 0.8203, oscVel: 0.4, nVel: 0.3, modVel: 0.3 },
    b: { oscFreq: 0.2532, oscDcy: 0.5663, modRate: 0.6135, modAmt: 0.5521, nfilFrq: 0.5663, nenvDcy: 0.301, eqFreq: 0.2468 },
  },
  {
    name: "High Tom",
    a: { oscWave: 0, oscFreq: 0.3181, oscAtk: 0, oscDcy: 0.4924, modMode: 0, modRate: 0.644, modAmt: 0.5365, nfilMod: 0, nfilFrq: 0.5927, nfilQ: 0.169, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.2594, mix: 0.12, distAmt: 0.15, eqFreq: 0.2594, eqGain: 0.525, level: 0.8203, oscVel: 0.4, nVel: 0.3, modVel: 0.3 },
    b: { oscFreq: 0.301, oscDcy: 0.5411, modRate: 0.6135, modAmt: 0.5521, nfilFrq: 0.5663, nenvDcy: 0.301, eqFreq: 0.2468 },
  },
  {
    name: "Crash",
    a: { oscWave: 1, oscFreq: 0.5017, oscAtk: 0, oscDcy: 0.6931, modMode: 1, modRate: 0.9501, modAmt: 0.875, nfilMod: 1, nfilFrq: 0.7841, nfilQ: 0.1908, nenvMod: 0, nenvAtk: 0.0402, nenvDcy: 0.7518, mix: 0.8, distAmt: 0.2, eqFreq: 0.8674, eqGain: 0.5375, level: 0.7554, oscVel: 0.3, nVel: 0.4, modVel: 0.1 },
    b: { nfilFrq: 0.7477, nenvDcy: 0.8257 },
  },
  {
    name: "Cowbell",
    a: { oscWave: 0.5, oscFreq: 0.4824, oscAtk: 0, oscDcy: 0.4717, modMode: 0.5, modRate: 0.9054, modAmt: 0.5417, nfilMod: 0.5, nfilFrq: 0.7046, nfilQ: 0.3204, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.159, mix: 0.1, distAmt: 0.3, eqFreq: 0.5927, eqGain: 0.55, level: 0.7716, oscVel: 0.3, nVel: 0.3, modVel: 0.1 },
    b: { oscFreq: 0.4924, oscDcy: 0.392 },
  },
  {
    name: "Shaker",
    a: { oscWave: 0, oscFreq: 0.392, oscAtk: 0, oscDcy: 0, modMode: 0, modRate: 0.898, modAmt: 0.5, nfilMod: 1, nfilFrq: 0.8373, nfilQ: 0.1908, nenvMod: 0.5, nenvAtk: 0.2215, nenvDcy: 0.3768, mix: 1, distAmt: 0, eqFreq: 0.8844, eqGain: 0.525, level: 0.7392, oscVel: 0.2, nVel: 0.6, modVel: 0.1 },
    b: { nfilFrq: 0.7993, nenvAtk: 0.2803, nenvDcy: 0.4407 },
  },
  {
    name: "Clave",
    a: { oscWave: 0.5, oscFreq: 0.699, oscAtk: 0, oscDcy: 0.2177, modMode: 0, modRate: 0.9401, modAmt: 0.5104, nfilMod: 1, nfilFrq: 0.7993, nfilQ: 0.2, nenvMod: 0, nenvAtk: 0, nenvDcy: 0, mix: 0.05, distAmt: 0.05, eqFreq: 0.699, eqGain: 0.5375, level: 0.7878, oscVel: 0.3, nVel: 0.2, modVel: 0.1 },
    b: { oscFreq: 0.6737, oscDcy: 0.2594 },
  },
  {
    name: "Sub Boom",
    a: { oscWave: 0, oscFreq: 0.0929, oscAtk: 0, oscDcy: 0.767, modMode: 0, modRate: 0.5212, modAmt: 0.5625, nfilMod: 0, nfilFrq: 0.392, nfilQ: 0.169, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.159, mix: 0.05, distAmt: 0.12, eqFreq: 0.1326, eqGain: 0.55, level: 0.8203, oscVel: 0.3, nVel: 0.2, modVel: 0.2 },
    b: { oscFreq: 0.0725, oscDcy: 0.835, modAmt: 0.599 },
  },
] as const satisfies readonly FactorySound[];
