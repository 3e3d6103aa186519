// CCard: one playing card on the table, a CObjectSimple whose mesh is the rounded card box with
// its own face picture, the shared back and the shared rim texture. A card is drawn raised
// while it is hovered or selected, and a marker can point at the card the computer advises.
// Also the process-wide card state: the card size, the shared textures, the list of every card
// (which owns them), the hovered card, the best-move card and the playable cards. Main thread
// only.
#pragma once

#include <string>
#include <vector>

#include "client/table/scene_object.h"
#include "lib3d/engine.h"

class CCard : public CObjectSimple {
 public:
  // Builds the card at the pose with the current card size, loads its face picture from the
  // set's folder (nothing when the set or file name is refused: the face stays blank) and
  // appends it to the card list.
  CCard(CEngine* renderer, int id, int group, int value, float x, float y, float z, float qw, float qx, float qy,
        float qz, const char* faceFile, const char* setName, int containerIndex, int faceUp);
  ~CCard() override;

  // Draws the card at its pose, raised by 0.2 card heights when hovered or selected, with its
  // materials at that alpha, its face darker when it is marked unplayable. The direction of the raise depends on the container type.
  void Draw(int containerType, float alpha);
  // Draw at alpha 1 for a card of a fan whose neighbour `cover` lies over it at `coverPose` (its
  // pose in this card's frame while both rest in place): when the two are at that pose and the
  // camera's eye sees the cover's face from its front, only the part of the card in sight past
  // the cover is drawn, its rim as far as the eye sees it; otherwise the whole card. The picture
  // is the same.
  void DrawUnder(int containerType, const CCard& cover, const CMatrix& coverPose);
  // Where the card is drawn in a container of that type: its pose's position, raised when it is
  // hovered or selected.
  CVector3 DrawnPosition(int containerType) const;
  // The best-move marker beyond the card's -Z edge.
  void DrawMarker();
  // The marker's middle in card-local units, 1 above the centre level: beyond the top edge over
  // the face's top-left corner, whose index stays in sight where a fan covers the rest of the card.
  static CVector3 MarkerMiddle();

  int GetId() const { return id; }
  int GetGroup() const { return group; }
  int GetValue() const { return value; }
  int IsFaceUp() const { return faceUp; }
  void SetFaceUp(int flag) { faceUp = flag; }
  int IsMoving() const { return moving; }
  void SetMoving(int flag) { moving = flag; }
  int IsSelected() const { return selected; }
  void SetSelected(int flag) { selected = flag; }
  int GetContainerIndex() const { return containerIndex; }
  void SetContainerIndex(int index) { containerIndex = index; }
  TextureId GetFaceTexture() const { return faceTexture; }

  // --- process-wide card state ---
  static void SetHovered(CCard* card);
  static CCard* GetHovered();
  static void SetBestMove(CCard* card);
  static CCard* GetBestMove();
  // The cards of one container (the seat's hand) that the seat may play now; none after
  // ClearPlayable. While the marks are on, the other cards of that container are drawn darker.
  static void SetPlayable(const std::vector<int>& ids, int containerIndex);
  static void ClearPlayable();
  static int GetPlayableContainer();
  static void SetPlayableMarked(bool on);
  static bool IsPlayableMarked();
  bool IsPlayable() const;
  bool IsMarkedUnplayable() const;
  // DrawMarker of the best-move card when there is one.
  static void DrawBestMove();
  // The size of the cards made afterwards and of every placement and raise; a width or height
  // of 0 or less is ignored.
  static void SetCardSize(int width, int height);
  static float GetCardWidth();
  static float GetCardHeight();
  static float GetCardThickness();
  static void SetSharedBack(TextureId id);
  static void SetSharedSide(TextureId id);
  static TextureId GetSharedBack();
  static TextureId GetSharedSide();
  // The face folders: the language folder ("francais" or "anglais") and the tarot folder.
  static void SetFaceFolders(const std::string& languageFolder, const std::string& tarotFolder);
  // Loads the marker texture (from the engine's current data folder) and builds its buffer.
  static void InitTextures(CEngine* renderer);
  // Releases the marker buffer.
  static void FreeTextures();
  static std::vector<CCard*> GetList();
  // Deletes every card in creation order; no hovered or best-move card is left behind.
  static void FreeList();

 private:
  void LoadFace(const char* faceFile, const char* setName);
  // The card's world matrix as drawn in a container of that type.
  CMatrix DrawnWorld(int containerType) const;
  void DrawBuffer(const CMatrix& world, CVertexBuffer* mesh, float alpha);
  // The buffer of the card under a cover at that pose as the eye sees it: the one last cut while
  // it still holds for the eye, else one cut for the eye; null when none holds or it cannot be
  // made.
  CVertexBuffer* CoveredBuffer(const CMatrix& coverPose, const CVector3& eye);

  int moving = 0;
  int id;
  TextureId faceTexture = -1;
  int faceUp;
  int selected = 0;
  int containerIndex;
  int group;
  int value;
  // The size the mesh was built with.
  float width, height, thickness;
  // The mesh of the card under its fan's cover, for the cover pose and the eye it was cut for.
  CObject3D coveredMesh;
  CVertexBuffer* coveredBuffer = nullptr;
  CMatrix coveredPose{};
  CVector3 coveredEye{0, 0, 0};
};
