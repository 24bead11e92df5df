// The plug-in base's side of the editor: attaching, feeding controls with
// parameter values and deleting the editor.

#include "platform/graphics/IGraphics.h"
#include "platform/iplug/IPlugBase.h"

void IPlugBase::AttachGraphics(IGraphics* pGraphics) {
  if (!pGraphics) return;
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < NParams(); ++i) pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  pGraphics->PrepDraw();
  if (mGraphics != pGraphics) DeleteGraphics();  // an earlier editor is replaced
  mGraphics = pGraphics;
}

void IPlugBase::RedrawParamControls() {
  if (!mGraphics) return;
  for (int i = 0; i < NParams(); ++i) mGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
}

void IPlugBase::DeleteGraphics() {
  delete mGraphics;
  mGraphics = nullptr;
}
