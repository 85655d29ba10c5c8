import { Modal, type ModalProps } from "@mantine/core";
import { useEffect, useRef } from "react";
import { dialogStack } from "../shortcuts/dialogStack";

/**
 * A dialog of the app. Esc is handled by the app's dialog stack rather than by each dialog, so
 * that one press closes only the topmost dialog.
 */
export function AppModal(props: ModalProps) {
  const { opened, onClose } = props;
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    if (!opened) return;
    return dialogStack.open(() => closeRef.current());
  }, [opened]);
  return <Modal centered {...props} closeOnEscape={false} />;
}
