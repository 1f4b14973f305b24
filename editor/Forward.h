#pragma once

// Forward declarations for the editor canvas and its objects.

class AlignmentIndicatorManager;
class LMBackupItem;
class LMBackupManager;
class LMBackupManagerDelegate;
class LMBackupManagerNotifyDelegate;
class LMEffectView;
class LMImageObjectView;
class LMObjectView;
class LMObjectViewDelegate;

enum class LMBackupType;
enum class LMObjectViewType;

// Photo-edit types the effect-bearing objects hold.
class LMAdjustItem;
class LMEffectFilter;
