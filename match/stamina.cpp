// Stamina refill and hand-over of control.
#include "match/match.h"

void TurnProc(int E_OR_F) {
    for (int i = 0; i < 3; i++) {
        _CHARA* c = &Chara[E_OR_F][i];
        // The active member is read afresh: a member that just took over is not refilled in this pass.
        if (i == TurnCnt[E_OR_F]) {
            if (c->StaminaGaze < 0.0f) {
                c->DashFlag = 0;
                TurnCnt[E_OR_F]++;
                if (TurnCnt[E_OR_F] > 2) TurnCnt[E_OR_F] = 0;
            }
        } else if (c->StaminaGaze < c->StaminaMax) {
            c->StaminaGaze += c->StaminaPlus;
            if (c->StaminaGaze >= c->StaminaMax) c->StaminaGaze = c->StaminaMax;
        }
    }
}
