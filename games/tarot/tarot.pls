@# Tarot's rules script, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt; card_points.pli and spare_suit_cards.pli hold the helpers both
@# programs share.
# Tarot for four players: 78 cards, the Excuse, bidding, chien and discard,
# trick play with its obligations, petit au bout, handfuls, scores per player.
# Containers: 0 deck, 1 to 4 hands of seats 0 to 3, 5 chien, 6 cards shown to
# every seat (the chien, a handful, the hand of a petit sec),
# 7 trick with the last card played first, 8 taker tricks, 9 defence tricks,
# 10 discard or chien set aside.
# Groups: 1 spades, 2 hearts, 3 diamonds, 4 clubs with values 1 to 10 then
# 11 jack, 12 knight, 13 queen, 14 king, 5 trumps 1 to 21, 6 the Excuse.
# Card points are kept in half points: 182 in a deal.
# South's hand stands tilted towards the eye of the seat's camera, which looks down at 45
# degrees, so that a player reads its indices at every screen size.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,500,0,-175,0,90,0,1);
AddContainer(1,2,200,0,75,0,0,0,1);
AddContainer(1,3,-100,0,-175,0,270,0,1);
AddContainer(4,-1,260,0,-275,0,180,0,0);
AddContainer(4,-1,260,0,-275,0,180,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,-1,400,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddContainer(3,-1,0,0,-325,0,180,0,0);
AddTeam("@{seat.south}");
AddTeam("@{seat.west}");
AddTeam("@{seat.north}");
AddTeam("@{seat.east}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.west}",573,318,-175,255,0,-175,90,2);
AddPlayer(2,"@{seat.north}",200,318,198,200,0,-120,180,3);
AddPlayer(3,"@{seat.east}",-173,318,-175,145,0,-175,270,4);
SetCardSize(55,85);
SetCardTexture("tarot");
InitCard(0,"1s",0,1,1);
InitCard(0,"2s",0,1,2);
InitCard(0,"3s",0,1,3);
InitCard(0,"4s",0,1,4);
InitCard(0,"5s",0,1,5);
InitCard(0,"6s",0,1,6);
InitCard(0,"7s",0,1,7);
InitCard(0,"8s",0,1,8);
InitCard(0,"9s",0,1,9);
InitCard(0,"10s",0,1,10);
InitCard(0,"js",0,1,11);
InitCard(0,"cs",0,1,12);
InitCard(0,"qs",0,1,13);
InitCard(0,"ks",0,1,14);
InitCard(0,"1h",0,2,1);
InitCard(0,"2h",0,2,2);
InitCard(0,"3h",0,2,3);
InitCard(0,"4h",0,2,4);
InitCard(0,"5h",0,2,5);
InitCard(0,"6h",0,2,6);
InitCard(0,"7h",0,2,7);
InitCard(0,"8h",0,2,8);
InitCard(0,"9h",0,2,9);
InitCard(0,"10h",0,2,10);
InitCard(0,"jh",0,2,11);
InitCard(0,"ch",0,2,12);
InitCard(0,"qh",0,2,13);
InitCard(0,"kh",0,2,14);
InitCard(0,"1d",0,3,1);
InitCard(0,"2d",0,3,2);
InitCard(0,"3d",0,3,3);
InitCard(0,"4d",0,3,4);
InitCard(0,"5d",0,3,5);
InitCard(0,"6d",0,3,6);
InitCard(0,"7d",0,3,7);
InitCard(0,"8d",0,3,8);
InitCard(0,"9d",0,3,9);
InitCard(0,"10d",0,3,10);
InitCard(0,"jd",0,3,11);
InitCard(0,"cd",0,3,12);
InitCard(0,"qd",0,3,13);
InitCard(0,"kd",0,3,14);
InitCard(0,"1c",0,4,1);
InitCard(0,"2c",0,4,2);
InitCard(0,"3c",0,4,3);
InitCard(0,"4c",0,4,4);
InitCard(0,"5c",0,4,5);
InitCard(0,"6c",0,4,6);
InitCard(0,"7c",0,4,7);
InitCard(0,"8c",0,4,8);
InitCard(0,"9c",0,4,9);
InitCard(0,"10c",0,4,10);
InitCard(0,"jc",0,4,11);
InitCard(0,"cc",0,4,12);
InitCard(0,"qc",0,4,13);
InitCard(0,"kc",0,4,14);
InitCard(0,"t01",0,5,1);
InitCard(0,"t02",0,5,2);
InitCard(0,"t03",0,5,3);
InitCard(0,"t04",0,5,4);
InitCard(0,"t05",0,5,5);
InitCard(0,"t06",0,5,6);
InitCard(0,"t07",0,5,7);
InitCard(0,"t08",0,5,8);
InitCard(0,"t09",0,5,9);
InitCard(0,"t10",0,5,10);
InitCard(0,"t11",0,5,11);
InitCard(0,"t12",0,5,12);
InitCard(0,"t13",0,5,13);
InitCard(0,"t14",0,5,14);
InitCard(0,"t15",0,5,15);
InitCard(0,"t16",0,5,16);
InitCard(0,"t17",0,5,17);
InitCard(0,"t18",0,5,18);
InitCard(0,"t19",0,5,19);
InitCard(0,"t20",0,5,20);
InitCard(0,"t21",0,5,21);
InitCard(0,"excuse",0,6,0);
CreateDialogBox(1,"@{bid.title}");
AddDialogBoxText(1,"@{bid.question}");
AddDialogBoxOption(1,"@{bid.pass}");
AddDialogBoxOption(1,"@{bid.take}");
AddDialogBoxOption(1,"@{bid.guard}");
AddDialogBoxOption(1,"@{bid.guard_without}");
AddDialogBoxOption(1,"@{bid.guard_against}");
CreateDialogBox(2,"@{discard.title}");
AddDialogBoxText(2,"@{discard.question}");
AddDialogBoxOption(2,"@{discard.confirm}");
AddDialogBoxOption(2,"@{discard.takeBack}");
CreateDialogBox(3,"@{handful.title}");
AddDialogBoxText(3,"@{handful.question}");
AddDialogBoxOption(3,"@{handful.yes}");
AddDialogBoxOption(3,"@{handful.no}");
CreateDialogBox(4,"@{slam.title}");
AddDialogBoxText(4,"@{slam.question}");
AddDialogBoxOption(4,"@{slam.no}");
AddDialogBoxOption(4,"@{slam.yes}");
}
void LOOP()
{
}
}
programAction
{
# Phases: 2 bidding, 5 discard, 6 the taker's slam announcement, 1 trick play,
# 8 a deal cancelled for a petit sec, 9 waiting for the score box.
# Action modes: 2 bidding, 1 play with hints, 10 clicks ignored.
# variable1 tells the computer player what to choose: 5 a discard, 1 a card.
int refusalShown=0;
int first=1;
int dealer=0;
int phase=0;
int best=0;
int taker=0;
int nBids=0;
int nIn=0;
int trickNo=0;
int leadG=0;
int bestSeat=0;
int bestG=0;
int bestV=0;
int exSeat=0;
int owe=0;
int pabSide=0;
int penultPetitSide=0;
int slam=0;
int handfulShown=0;
int tricksOf[2]={0,0};
int poig[4];
int asked[4];
int multTab[5]={0,1,2,4,6};
int needTab[4]={112,102,82,72};
int seatVis(int s)
{
if (s==0)
return 1;
return 0;
}
@include "card_points.pli"
int pilePts(int c)
{
int k;
int n;
int t;
int g;
int v;
t=0;
n=getNbCard(c);
for (k=0;k<n;k++)
{
g=getCardGroup(c,k);
v=getCardValue(c,k);
t=t+cardPts(g,v);
}
return t;
}
int pileOud(int c)
{
return findCard(c,5,1)+findCard(c,5,21)+getNbCardGroup(c,6);
}
# The tricks and oudlers each side has taken so far, at the top right of the table.
void showTricks()
{
setTextNum(8,"@{tricks.taker}",tricksOf[0]);
setTextNum(9,"@{oudlers.taker}",pileOud(8));
setTextNum(10,"@{tricks.defence}",tricksOf[1]);
setTextNum(11,"@{oudlers.defence}",pileOud(9));
}
int sideOf(int s)
{
if (s==taker)
return 8;
return 9;
}
int posOf(int c, int g)
{
int k;
int n;
int r;
r=-1;
n=getNbCard(c);
for (k=0;k<n;k++)
{
if (r<0)
{
if (getCardGroup(c,k)==g) r=k;
}
}
return r;
}
int posOfCard(int c, int g, int v)
{
int k;
int n;
int r;
r=-1;
n=getNbCard(c);
for (k=0;k<n;k++)
{
if (getCardGroup(c,k)==g)
{
if (getCardValue(c,k)==v) r=k;
}
}
return r;
}
int lowCardPos(int c)
{
int k;
int n;
int r;
int g;
int v;
r=-1;
n=getNbCard(c);
for (k=0;k<n;k++)
{
g=getCardGroup(c,k);
v=getCardValue(c,k);
if (r<0)
{
if (cardPts(g,v)==1) r=k;
}
}
return r;
}
int topTrump()
{
if (bestG==5)
return bestV;
return 0;
}
int hasTrumpOver(int h, int t)
{
int k;
int n;
int r;
r=0;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
if (getCardValue(h,k)>t) r=1;
}
}
return r;
}
# A card is legal when it follows the suit led, or trumps when the player
# is void, overtrumping when able, the Excuse is always legal.
int legalAt(int h, int p)
{
int g;
int v;
int top;
g=getCardGroup(h,p);
v=getCardValue(h,p);
top=topTrump();
if (g==6)
return 1;
if (leadG==0)
return 1;
if (g==leadG)
{
if (g!=5)
return 1;
if (v>top)
return 1;
if (hasTrumpOver(h,top)==0)
return 1;
return 0;
}
if (getNbCardGroup(h,leadG)>0)
return 0;
if (g==5)
{
if (v>top)
return 1;
if (hasTrumpOver(h,top)==0)
return 1;
return 0;
}
if (getNbCardGroup(h,5)>0)
return 0;
return 1;
}
int firstLegal(int h)
{
int k;
int n;
int r;
r=-1;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (r<0)
{
if (legalAt(h,k)==1) r=k;
}
}
return r;
}
# Suit cards other than kings still free to go to the discard.
@include "spare_suit_cards.pli"
# The discard holds no king and no oudler, and trumps only when the
# suit cards cannot fill it.
int ecartOk(int h, int p)
{
int g;
int v;
int d;
g=getCardGroup(h,p);
v=getCardValue(h,p);
if (g==6)
return 0;
if (g==5)
{
if (v==1)
return 0;
if (v==21)
return 0;
d=getNbCard(10)+getNbCardSelected(h);
if (d+spareSuitCards(h)<6)
return 1;
return 0;
}
if (v==14)
return 0;
return 1;
}
int firstEcart(int h)
{
int k;
int n;
int r;
r=-1;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (r<0)
{
if (isCardSelected(h,k)==0)
{
if (ecartOk(h,k)==1) r=k;
}
}
}
return r;
}
int poigLevel(int h)
{
int t;
t=getNbCardGroup(h,5)+getNbCardGroup(h,6);
if (t>=15)
return 40;
if (t>=13)
return 30;
if (t>=10)
return 20;
return 0;
}
void showBid(int s, int b)
{
if (s==0)
{
if (b==0) setText(1,"@{bid.south.pass}");
if (b==1) setText(1,"@{bid.south.take}");
if (b==2) setText(1,"@{bid.south.guard}");
if (b==3) setText(1,"@{bid.south.guard_without}");
if (b==4) setText(1,"@{bid.south.guard_against}");
}
if (s==1)
{
if (b==0) setText(1,"@{bid.west.pass}");
if (b==1) setText(1,"@{bid.west.take}");
if (b==2) setText(1,"@{bid.west.guard}");
if (b==3) setText(1,"@{bid.west.guard_without}");
if (b==4) setText(1,"@{bid.west.guard_against}");
}
if (s==2)
{
if (b==0) setText(1,"@{bid.north.pass}");
if (b==1) setText(1,"@{bid.north.take}");
if (b==2) setText(1,"@{bid.north.guard}");
if (b==3) setText(1,"@{bid.north.guard_without}");
if (b==4) setText(1,"@{bid.north.guard_against}");
}
if (s==3)
{
if (b==0) setText(1,"@{bid.east.pass}");
if (b==1) setText(1,"@{bid.east.take}");
if (b==2) setText(1,"@{bid.east.guard}");
if (b==3) setText(1,"@{bid.east.guard_without}");
if (b==4) setText(1,"@{bid.east.guard_against}");
}
}
void showPoig(int s, int b)
{
if (s==0)
{
if (b==20) setText(2,"@{handful.south.single}");
if (b==30) setText(2,"@{handful.south.double}");
if (b==40) setText(2,"@{handful.south.triple}");
}
if (s==1)
{
if (b==20) setText(2,"@{handful.west.single}");
if (b==30) setText(2,"@{handful.west.double}");
if (b==40) setText(2,"@{handful.west.triple}");
}
if (s==2)
{
if (b==20) setText(2,"@{handful.north.single}");
if (b==30) setText(2,"@{handful.north.double}");
if (b==40) setText(2,"@{handful.north.triple}");
}
if (s==3)
{
if (b==20) setText(2,"@{handful.east.single}");
if (b==30) setText(2,"@{handful.east.double}");
if (b==40) setText(2,"@{handful.east.triple}");
}
}
void showSlam(int s)
{
if (s==0) setText(7,"@{slam.south}");
if (s==1) setText(7,"@{slam.west}");
if (s==2) setText(7,"@{slam.north}");
if (s==3) setText(7,"@{slam.east}");
}
void showPetitSec(int s)
{
if (s==0) setText(1,"@{petit_sec.south}");
if (s==1) setText(1,"@{petit_sec.west}");
if (s==2) setText(1,"@{petit_sec.north}");
if (s==3) setText(1,"@{petit_sec.east}");
}
# A handful is shown as the trumps themselves: the highest trumps of the
# hand, the Excuse only in place of a missing trump, laid face up in the
# middle one after the other, then taken back into the hand.
void showHandful(int s, int h, int level)
{
int n;
int k;
int p;
n=10;
if (level==30) n=13;
if (level==40) n=15;
for (k=0;k<n;k++)
{
p=posOf(h,5);
if (p<0) p=posOf(h,6);
if (k>0) break();
moveCardFast(h,p,p,6,0,1);
}
break();
moveCardSort(6,0,-1,h,seatVis(s));
handfulShown=1;
}
void clearBest()
{
bestSeat=-1;
bestG=0;
bestV=0;
ruleAction.playGroup=0;
ruleAction.bestPlayer=-1;
ruleAction.bestCardGroup=0;
ruleAction.bestCardValue=0;
ruleAction.mainHasPlay=0;
}
# The cards go three at a time to each seat in turn, and the six cards of
# the chien one at a time between two packets, never as the first or the
# last card of the deck: six of the 23 gaps between the 24 packets, drawn
# evenly.
void dealHands()
{
int k;
int s;
int need;
need=6;
for (k=0;k<24;k++)
{
s=(dealer+1+k)%4;
if (s==0) deal(0,3,1,1,1,1,1);
if (s!=0) deal(0,3,s+1,1,1,0,s+1);
if (k<23)
{
if (getRand(23-k)<need)
{
deal(0,1,5,1,1,0,5);
need--;
}
}
}
}
# The seat whose only trump is the petit, without the Excuse; -1 when none.
int petitSecSeat()
{
int s;
int h;
int r;
r=-1;
for (s=0;s<4;s++)
{
h=s+1;
if (getNbCardGroup(h,5)==1)
{
if (findCard(h,5,1)>0)
{
if (getNbCardGroup(h,6)==0) r=s;
}
}
}
return r;
}
void firstDeal()
{
int k;
first=0;
initTurn();
for (k=0;k<4;k++) initTeamScore(k);
for (k=0;k<4;k++) initPlayerScore(k);
setMaxScore(4);
createText(1,10,10," ");
createText(2,10,40," ");
createText(6,10,100," ");
createText(7,10,70," ");
createText(8,590,10," ");
createText(9,590,30," ");
createText(10,590,50," ");
createText(11,590,70," ");
mix(0);
}
# Each card goes back to the pack in a move of its own: a card waiting behind
# the others of its container would come back to a client after the next
# deal has sent it to a hand, and stay in the pack there.
void gather()
{
int c;
int k;
int n;
for (c=1;c<11;c++)
{
n=getNbCard(c);
for (k=0;k<n;k++) moveCardFast(c,0,0,0,0,0);
}
coupe(0);
}
# A petit sec is shown to every seat and cancels the deal before the bids.
void OPEN()
{
int k;
int ps;
if (first==0) gather();
if (first==1) firstDeal();
dealHands();
resetPlayerCoupe();
for (k=0;k<4;k++) poig[k]=0;
for (k=0;k<4;k++) asked[k]=0;
setText(1," ");
setText(2," ");
setText(7," ");
phase=2;
best=0;
taker=0;
nBids=0;
slam=0;
ruleAction.contrat=0;
ruleAction.mainPlayer=0;
ruleAction.variable1=0;
ruleAction.player=(dealer+1)%4;
ruleAction.action=2;
ps=petitSecSeat();
if (ps<0)
return;
showPetitSec(ps);
break();
moveCardFast(ps+1,0,-1,6,0,1);
phase=8;
ruleAction.player=ps;
ruleAction.action=10;
}
void cancelDeal()
{
dealer=(dealer+1)%4;
ruleAction.endGame=1;
}
# Shows the bidding box with only the bids above the best one so far.
void showBids()
{
int k;
for (k=1;k<5;k++)
{
if (k<=best) SetDialogBoxItemVisible(1,k,0);
if (k>best) SetDialogBoxItemVisible(1,k,1);
}
ShowDialogBox(1);
}
# Before the first lead the taker may announce a slam: a computer taker
# decides at once when it is the seat of this run, a human one answers a
# box. The chien of a garde sans or contre is set aside after that, so that
# the seat to lead is told by the end of its moves.
void startPlay()
{
nIn=0;
trickNo=0;
tricksOf[0]=0;
tricksOf[1]=0;
showTricks();
leadG=0;
owe=0;
pabSide=0;
penultPetitSide=0;
exSeat=-1;
clearBest();
phase=6;
ruleAction.player=taker;
ruleAction.action=10;
ruleAction.accept=0;
if (ruleAction.type==2)
{
if (ruleAction.currentPlayer==taker)
{
settleSlam(slamHand(taker+1));
return;
}
}
ShowDialogBox(4);
}
# The seat on the dealer's right leads, the taker when he announced a slam.
void settleSlam(int announced)
{
int lead;
slam=announced;
if (slam==1) showSlam(taker);
if (best>=3) moveCard(5,0,-1,10,0,0);
phase=1;
ruleAction.action=1;
ruleAction.variable1=1;
lead=(dealer+1)%4;
if (slam==1) lead=taker;
ruleAction.player=lead;
ruleAction.startPlayer=lead;
ruleAction.firstPlayer=lead;
ruleAction.accept=0;
}
# A computer taker announces a slam with the 21, fourteen trumps or more
# and only suits it leads from the king down without a gap.
int slamHand(int h)
{
int g;
int n;
int v;
int r;
r=1;
if (findCard(h,5,21)==0) r=0;
if (getNbCardGroup(h,5)+getNbCardGroup(h,6)<14) r=0;
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
for (v=15-n;v<15;v++)
{
if (findCard(h,g,v)==0) r=0;
}
}
return r;
}
void announceSlam()
{
ruleAction.accept=0;
if (ruleAction.type==2)
{
ruleAction.dialogOn=0;
settleSlam(slamHand(taker+1));
return;
}
if (ruleAction.dialogOn!=4)
return;
if (ruleAction.dialogAnswer<1)
return;
ruleAction.dialogOn=0;
if (ruleAction.dialogAnswer==2) settleSlam(1);
if (ruleAction.dialogAnswer!=2) settleSlam(0);
}
# Prise and garde show the chien and hand it to the taker, who discards,
# garde sans and garde contre set it aside for the taker or the defence.
void takeChien()
{
int h;
int v;
h=taker+1;
v=seatVis(taker);
ruleAction.contrat=best;
ruleAction.mainPlayer=taker;
showBid(taker,best);
if (best<3)
{
moveCard(5,0,-1,6,0,1);
break();
moveCardSort(6,0,-1,h,v);
phase=5;
ruleAction.action=1;
ruleAction.variable1=5;
ruleAction.player=taker;
ruleAction.accept=0;
return;
}
startPlay();
}
void takeBid()
{
int ans;
int a;
ruleAction.accept=0;
ans=-1;
if (ruleAction.type==2) ans=ruleAction.variable5;
if (ruleAction.type!=2)
{
if (ruleAction.dialogOn==1)
{
a=ruleAction.dialogAnswer;
if (a==1) ans=0;
if (a>1) ans=best+a-1;
}
}
if (ans<0)
{
showBids();
return;
}
ruleAction.dialogOn=0;
if (ans>4) ans=4;
if (ans<=best) ans=0;
if (ans>0)
{
best=ans;
taker=ruleAction.player;
}
showBid(ruleAction.player,ans);
nBids++;
ruleAction.contrat=best;
if (nBids<4)
{
ruleAction.player=(ruleAction.player+1)%4;
ruleAction.accept=0;
showBids();
return;
}
if (best==0)
{
dealer=(dealer+1)%4;
ruleAction.endGame=1;
return;
}
takeChien();
}
# Discarded trumps stay face up so that every player sees them.
void discardAt(int h, int p)
{
int v;
v=0;
if (getCardGroup(h,p)==5) v=1;
moveCard(h,p,p,10,0,v);
}
void doEcart()
{
int h;
int p;
int n;
int k;
h=taker+1;
ruleAction.accept=0;
if (ruleAction.type==2)
{
# A computer seat that took over from a human drops the human's selection.
if (getNbCardSelected(h)>0) unSelectAllCard(ruleAction.player,h);
p=ruleAction.card;
if (ruleAction.container!=h) p=-1;
if (p>=getNbCard(h)) p=-1;
if (p>=0)
{
if (ecartOk(h,p)==0) p=-1;
}
if (p<0) p=firstEcart(h);
discardAt(h,p);
if (getNbCard(10)>=6) startPlay();
return;
}
if (ruleAction.dialogOn==2)
{
if (ruleAction.dialogAnswer==1)
{
ruleAction.dialogOn=0;
n=getNbCard(h);
for (k=n-1;k>=0;k--)
{
if (isCardSelected(h,k)==1) discardAt(h,k);
}
startPlay();
return;
}
@# Take back: the six chosen cards stay in the hand, none of them chosen any more.
if (ruleAction.dialogAnswer==2)
{
ruleAction.dialogOn=0;
unSelectAllCard(ruleAction.player,h);
}
return;
}
if (ruleAction.container!=h)
return;
p=ruleAction.card;
if (p<0)
return;
if (isCardSelected(h,p)==1)
{
flipCardSelection(ruleAction.player,h,p);
return;
}
if (ecartOk(h,p)==0)
return;
flipCardSelection(ruleAction.player,h,p);
if (getNbCardSelected(h)==6) ShowDialogBox(2);
}
int beats(int g, int v)
{
if (bestG==0)
return 1;
if (g==5)
{
if (bestG!=5)
return 1;
if (v>bestV)
return 1;
return 0;
}
if (bestG==5)
return 0;
if (g!=leadG)
return 0;
if (v>bestV)
return 1;
return 0;
}
# The Excuse goes back to its side, which gives a low card in exchange
# as soon as it has won one.
void payExcuse()
{
int k;
int dst;
if (owe==0)
return;
k=lowCardPos(owe);
if (k<0)
return;
dst=17-owe;
break();
moveCardFast(owe,k,k,dst,0,0);
owe=0;
}
# A slam announced and made scores 400, announced and failed -200, made
# without an announcement 200; a defence that takes every trick scores 200.
int slamBonus()
{
int b;
b=0;
if (slam==1) b=-200;
if (tricksOf[0]==18)
{
b=200;
if (slam==1) b=400;
}
if (tricksOf[1]==18) b=b-200;
return b;
}
void endDeal()
{
int p2;
int oud;
int d;
int made;
int gain;
int base;
int total;
int k;
int s;
p2=pilePts(8);
oud=pileOud(8);
if (best<4)
{
p2=p2+pilePts(10);
oud=oud+pileOud(10);
}
if (owe==8) p2=p2-1;
if (owe==9) p2=p2+1;
d=p2-needTab[oud];
made=1;
if (d<0) made=0;
if (d<0) d=0-d;
gain=(d+1)/2;
base=25+gain;
if (made==0) base=0-base;
if (pabSide==8) base=base+10;
if (pabSide==9) base=base-10;
total=base*multTab[best];
for (k=0;k<4;k++)
{
if (made==1) total=total+poig[k];
if (made==0) total=total-poig[k];
}
total=total+slamBonus();
for (s=0;s<4;s++)
{
if (s==taker)
{
addTeamScore(s,3*total);
addPlayerScore(s,3*total);
}
if (s!=taker)
{
addTeamScore(s,0-total);
addPlayerScore(s,0-total);
}
}
nextTurn();
phase=9;
ruleAction.action=10;
ruleAction.player=0;
ruleAction.accept=0;
ShowDialogScore(9,"@{scores.title}","@{scores.end_of_deal}");
}
# A side that has taken every trick and plays the Excuse to the last one
# takes that trick with it, and its petit is then at the end when played
# to the trick before.
void endTrick()
{
int w;
int ws;
int es;
int k;
int excuseTakes;
w=bestSeat;
excuseTakes=0;
if (trickNo==17)
{
if (exSeat>=0)
{
if (sideOf(exSeat)==8)
{
if (tricksOf[0]==17) excuseTakes=1;
}
if (sideOf(exSeat)==9)
{
if (tricksOf[1]==17) excuseTakes=1;
}
}
}
if (excuseTakes==1) w=exSeat;
ws=sideOf(w);
if (exSeat>=0)
{
es=sideOf(exSeat);
if (trickNo==17) es=ws;
if (es!=ws)
{
k=posOf(7,6);
break();
moveCardFast(7,k,k,es,0,0);
owe=es;
}
}
if (trickNo==16)
{
if (findCard(7,5,1)>0) penultPetitSide=ws;
}
if (trickNo==17)
{
if (findCard(7,5,1)>0) pabSide=ws;
if (excuseTakes==1)
{
if (penultPetitSide==ws) pabSide=ws;
}
}
break();
moveCardFast(7,0,-1,ws,0,0);
payExcuse();
tricksOf[ws-8]=tricksOf[ws-8]+1;
showTricks();
nIn=0;
trickNo++;
leadG=0;
exSeat=-1;
clearBest();
if (trickNo<18)
{
ruleAction.player=w;
ruleAction.startPlayer=w;
ruleAction.accept=0;
return;
}
endDeal();
}
@# Why the card at p of h may not go to the trick, on the third line of texts: the rule of the
@# official text that it breaks.
void tellRefusal(int h, int p)
{
int g;
g=getCardGroup(h,p);
refusalShown=1;
if (g!=leadG)
{
if (getNbCardGroup(h,leadG)>0)
{
setText(6,"@{refused.follow}");
return;
}
}
if (g!=5)
{
setText(6,"@{refused.trump}");
return;
}
setText(6,"@{refused.overtrump}");
}
void playAt(int s, int h, int p)
{
int g;
int v;
if (refusalShown==1)
{
setText(6," ");
refusalShown=0;
}
g=getCardGroup(h,p);
v=getCardValue(h,p);
if (handfulShown==1) break();
handfulShown=0;
moveCard(h,p,p,7,0,1);
if (g==6) exSeat=s;
if (g!=6)
{
if (leadG==0) leadG=g;
if (g!=leadG)
{
setPlayerCoupe(s,leadG);
if (g!=5) setPlayerCoupe(s,5);
}
if (beats(g,v)==1)
{
bestSeat=s;
bestG=g;
bestV=v;
}
}
nIn++;
ruleAction.mainHasPlay=nIn;
ruleAction.playGroup=leadG;
ruleAction.bestPlayer=bestSeat;
ruleAction.bestCardGroup=bestG;
ruleAction.bestCardValue=bestV;
if (nIn<4)
{
ruleAction.count=0;
ruleAction.accept=1;
return;
}
endTrick();
}
# A computer seat shows its handful unless its computer program keeps it hidden (variable2),
# the human is asked.
void computerPoig(int s, int h)
{
if (asked[s]==1)
return;
asked[s]=1;
poig[s]=poigLevel(h);
if (ruleAction.variable2==1) poig[s]=0;
if (poig[s]>0) showPoig(s,poig[s]);
if (poig[s]>0) showHandful(s,h,poig[s]);
}
void playTurn()
{
int s;
int h;
int p;
int g;
int v;
s=ruleAction.player;
h=s+1;
ruleAction.accept=0;
if (ruleAction.type==2)
{
# A handful box left open by a human who has gone closes with the turn.
ruleAction.dialogOn=0;
ruleAction.action=1;
p=ruleAction.card;
if (ruleAction.container!=h) p=-1;
if (p>=getNbCard(h)) p=-1;
if (p>=0)
{
if (legalAt(h,p)==0) p=-1;
}
if (p<0) p=firstLegal(h);
g=getCardGroup(h,p);
v=getCardValue(h,p);
if (trickNo==0) computerPoig(s,h);
playAt(s,h,posOfCard(h,g,v));
return;
}
if (ruleAction.dialogOn==3)
{
if (ruleAction.dialogAnswer>=1)
{
ruleAction.dialogOn=0;
ruleAction.action=1;
if (ruleAction.dialogAnswer==1) poig[s]=poigLevel(h);
if (poig[s]>0) showPoig(s,poig[s]);
if (poig[s]>0) showHandful(s,h,poig[s]);
}
return;
}
if (trickNo==0)
{
if (asked[s]==0)
{
asked[s]=1;
if (poigLevel(h)>0)
{
ruleAction.action=10;
ShowDialogBox(3);
return;
}
}
}
if (ruleAction.container!=h)
return;
p=ruleAction.card;
if (p<0)
return;
if (legalAt(h,p)==0)
{
tellRefusal(h,p);
return;
}
playAt(s,h,p);
}
void afterScore()
{
int go;
go=0;
if (ruleAction.type==2) go=1;
if (ruleAction.accept==1) go=1;
if (ruleAction.dialogOn==9)
{
if (ruleAction.dialogAnswer>=1) go=1;
}
if (go==0)
return;
ruleAction.dialogOn=0;
ruleAction.accept=0;
if (getTurn()>=getMaxScore())
{
ruleAction.endGame=2;
return;
}
dealer=(dealer+1)%4;
ruleAction.endGame=1;
}
void LOOP()
{
int ph;
if (ruleAction.type==0)
return;
ph=phase;
if (ph==2) takeBid();
if (ph==5) doEcart();
if (ph==6) announceSlam();
if (ph==8) cancelDeal();
if (ph==1) playTurn();
if (ph==9) afterScore();
}
}
programAI
{
# Modes: 2 a bid in variable5, 1 with variable1 5 a card to discard,
# with variable1 1 a card to play and in variable2 1 when a handful is to stay hidden. In mode 1
# the other variables stay untouched, since hint runs copy them back.
@include "card_points.pli"
int maxTrump(int h)
{
int k;
int n;
int r;
r=0;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
if (getCardValue(h,k)>r) r=getCardValue(h,k);
}
}
return r;
}
# Same obligations as the table: follow, trump when void, overtrump when able.
int legal(int h, int p)
{
int g;
int v;
int lead;
int top;
g=getCardGroup(h,p);
v=getCardValue(h,p);
lead=ruleAI.playGroup;
top=0;
if (ruleAI.bestCardGroup==5) top=ruleAI.bestCardValue;
if (g==6)
return 1;
if (lead==0)
return 1;
if (g==lead)
{
if (g!=5)
return 1;
if (v>top)
return 1;
if (maxTrump(h)<top)
return 1;
return 0;
}
if (getNbCardGroup(h,lead)>0)
return 0;
if (g==5)
{
if (v>top)
return 1;
if (maxTrump(h)<top)
return 1;
return 0;
}
if (getNbCardGroup(h,5)>0)
return 0;
return 1;
}
# Hand points for the bid, weighed by how often the computer seats make a contract with them:
# 4 a trump and 1 more a high one (16 to 20), 11 the Excuse, 13 the 21, 10 the Petit; in each
# suit 5 a king and 8 more beside its queen, 1 a queen, 1 a card past the fourth, 2 a void and
# 1 a singleton.
int handPoints(int h)
{
int p;
int g;
int n;
int k;
int v;
p=4*getNbCardGroup(h,5)+11*getNbCardGroup(h,6)+13*findCard(h,5,21)+10*findCard(h,5,1);
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
v=getCardValue(h,k);
if (v>=16)
{
if (v<=20) p++;
}
}
}
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
p=p+5*findCard(h,g,14)+findCard(h,g,13)+8*findCard(h,g,14)*findCard(h,g,13);
if (n>4) p=p+n-4;
if (n==0) p=p+2;
if (n==1) p++;
}
return p;
}
# The highest contract the hand's points are worth, none when it is not above the best bid.
int bidFor(int h)
{
int pt;
int b;
pt=handPoints(h);
b=0;
if (pt>=44) b=1;
if (pt>=56) b=2;
if (pt>=70) b=3;
if (pt>=78) b=4;
if (b<=ruleAI.contrat) b=0;
return b;
}
@include "spare_suit_cards.pli"
int ecartOk(int h, int p)
{
int g;
int v;
int d;
if (isCardSelected(h,p)==1)
return 0;
g=getCardGroup(h,p);
v=getCardValue(h,p);
if (g==6)
return 0;
if (g==5)
{
if (v==1)
return 0;
if (v==21)
return 0;
d=getNbCard(10)+getNbCardSelected(h);
if (d+spareSuitCards(h)<6)
return 1;
return 0;
}
if (v==14)
return 0;
return 1;
}
# Free cards of one suit, selected ones left out.
int suitLeft(int h, int g)
{
int k;
int n;
int c;
c=0;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==g)
{
if (isCardSelected(h,k)==0) c++;
}
}
return c;
}
# The discard voids the shortest suits without a king and puts away
# queens and knights, forced trumps are the lowest.
int ecartValue(int h, int p)
{
int g;
int v;
int n;
int need;
int sc;
g=getCardGroup(h,p);
v=getCardValue(h,p);
if (g==5)
return 50-v;
n=suitLeft(h,g);
need=6-getNbCard(10)-getNbCardSelected(h);
sc=4*cardPts(g,v);
if (findCard(h,g,14)==0)
{
if (n<=need) sc=sc+100-10*n;
}
if (findCard(h,g,14)>0) sc=sc-20;
return sc;
}
int chooseEcart(int h)
{
int k;
int n;
int r;
int bv;
int sc;
r=-1;
bv=-1000;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (ecartOk(h,k)==1)
{
sc=ecartValue(h,k);
if (sc>bv)
{
bv=sc;
r=k;
}
}
}
return r;
}
int sameSide(int a, int b)
{
if (a==b)
return 1;
if (a==ruleAI.mainPlayer)
return 0;
if (b==ruleAI.mainPlayer)
return 0;
return 1;
}
# Opponents of the seat to play that have not played to this trick yet.
int oppLeft()
{
int k;
int s;
int c;
c=0;
for (k=ruleAI.mainHasPlay+1;k<4;k++)
{
s=(ruleAI.startPlayer+k)%4;
if (sameSide(s,ruleAI.player)==0) c++;
}
return c;
}
# Order of strength of a card in the current trick.
int power(int g, int v)
{
if (g==6)
return 0;
if (g==5)
return 20+v;
if (g==ruleAI.playGroup)
return v;
return 0;
}
int wins(int g, int v)
{
if (g==6)
return 0;
if (ruleAI.bestCardGroup==0)
return 1;
if (g==5)
{
if (ruleAI.bestCardGroup!=5)
return 1;
if (v>ruleAI.bestCardValue)
return 1;
return 0;
}
if (ruleAI.bestCardGroup==5)
return 0;
if (g!=ruleAI.playGroup)
return 0;
if (v>ruleAI.bestCardValue)
return 1;
return 0;
}
int trumpsPlayed()
{
return getNbCardGroup(7,5)+getNbCardGroup(8,5)+getNbCardGroup(9,5);
}
# Trumps that the other players may still hold.
int trumpsOut(int h)
{
int t;
t=21-trumpsPlayed()-getNbCardGroup(h,5);
if (ruleAI.contrat<3) t=t-getNbCardGroup(10,5);
return t;
}
int seenCard(int h, int g, int v)
{
int c;
c=findCard(7,g,v)+findCard(8,g,v)+findCard(9,g,v)+findCard(h,g,v);
if (ruleAI.contrat<3) c=c+findCard(10,g,v);
return c;
}
int masterTrump(int h, int v)
{
int t;
int r;
r=1;
for (t=v+1;t<22;t++)
{
if (seenCard(h,5,t)==0) r=0;
}
return r;
}
# A king leads safely while no opponent is known to be void in its suit.
int safeKing(int h, int g)
{
int k;
int s;
int r;
r=1;
for (k=1;k<4;k++)
{
s=(ruleAI.player+k)%4;
if (sameSide(s,ruleAI.player)==0)
{
if (hasPlayerCoupe(s,g)==1)
{
if (hasPlayerCoupe(s,5)==0) r=0;
}
}
}
if (getNbCardGroup(8,g)+getNbCardGroup(9,g)+getNbCardGroup(h,g)>9) r=0;
return r;
}
int lowestIn(int h, int g)
{
int k;
int n;
int r;
int bv;
int sc;
int v;
r=-1;
bv=1000;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==g)
{
v=getCardValue(h,k);
sc=10*cardPts(g,v)+v;
if (sc<bv)
{
bv=sc;
r=k;
}
}
}
return r;
}
# The lowest card of the suit to lead, -1 when it would be a king led into a known void.
int lowLead(int h, int g)
{
int p;
p=lowestIn(h,g);
if (p<0)
return p;
if (getCardValue(h,p)!=14)
return p;
if (safeKing(h,g)==0)
return -1;
return p;
}
# Opponents of the seat still to play to this trick (or all of them when it leads) not known
# to be out of trumps.
int trumpersLeft()
{
int k;
int s;
int c;
c=0;
for (k=ruleAI.mainHasPlay+1;k<4;k++)
{
s=(ruleAI.startPlayer+k)%4;
if (ruleAI.playGroup==0) s=(ruleAI.player+k)%4;
if (sameSide(s,ruleAI.player)==0)
{
if (hasPlayerCoupe(s,5)==0) c++;
}
}
return c;
}
int pickLead(int h)
{
int me;
int g;
int bg;
int bn;
int n;
int k;
int p;
int mt;
me=ruleAI.player;
p=-1;
mt=maxTrump(h);
if (trumpersLeft()==0) p=posCard(h,5,1);
if (me==ruleAI.mainPlayer)
{
if (mt>1)
{
if (trumpsOut(h)>0)
{
if (masterTrump(h,mt)==1) p=posCard(h,5,mt);
if (p<0)
{
if (getNbCardGroup(h,5)>=6) p=lowTrump(h);
}
}
}
}
if (p>=0)
return p;
for (g=1;g<5;g++)
{
if (p<0)
{
if (findCard(h,g,14)>0)
{
if (safeKing(h,g)==1) p=posCard(h,g,14);
}
}
}
if (p>=0)
return p;
if (me!=ruleAI.mainPlayer)
{
for (g=1;g<5;g++)
{
if (p<0)
{
if (hasPlayerCoupe(ruleAI.mainPlayer,g)==1)
{
if (getNbCardGroup(h,g)>0) p=lowLead(h,g);
}
}
}
}
if (p>=0)
return p;
bg=0;
bn=0;
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
if (lowLead(h,g)<0) n=0;
if (n>0)
{
n=n+10*safeKing(h,g);
if (n>bn)
{
bn=n;
bg=g;
}
}
}
if (bg>0)
return lowLead(h,bg);
if (getNbCardGroup(h,5)>0)
{
if (mt>1)
{
if (masterTrump(h,mt)==1)
return posCard(h,5,mt);
}
return lowTrump(h);
}
if (getNbCardGroup(h,6)>0)
return posCard(h,6,0);
return 0;
}
int posCard(int h, int g, int v)
{
int k;
int n;
int r;
r=-1;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==g)
{
if (getCardValue(h,k)==v) r=k;
}
}
return r;
}
# Lowest trump, the petit kept while another trump is left.
int lowTrump(int h)
{
int k;
int n;
int r;
int bv;
int v;
r=-1;
bv=100;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
v=getCardValue(h,k);
if (v==1) v=30;
if (v<bv)
{
bv=v;
r=k;
}
}
}
return r;
}
# Chooses the card to follow: charge points on a safe friendly trick,
# win when possible, else give as little as possible, the Excuse saves
# a costly card and never waits for the last trick.
int pickFollow(int h)
{
int k;
int n;
int g;
int v;
int sc;
int bv;
int r;
int safe;
int friend;
int left;
n=getNbCard(h);
left=oppLeft();
friend=0;
if (ruleAI.bestPlayer>=0)
{
if (sameSide(ruleAI.bestPlayer,ruleAI.player)==1) friend=1;
}
safe=0;
if (friend==1)
{
if (left==0) safe=1;
if (ruleAI.bestCardGroup==5)
{
if (masterTrump(h,ruleAI.bestCardValue)==1) safe=1;
}
}
r=-1;
bv=-100000;
for (k=0;k<n;k++)
{
if (legal(h,k)==1)
{
g=getCardGroup(h,k);
v=getCardValue(h,k);
sc=cardScore(g,v,safe,friend,left);
if (sc>bv)
{
bv=sc;
r=k;
}
}
}
return r;
}
int cardScore(int g, int v, int safe, int friend, int left)
{
int sc;
if (g==6)
return -450;
if (safe==1)
{
sc=100*cardPts(g,v)-power(g,v);
if (g==5)
{
if (v==21) sc=sc-2000;
if (v==1) sc=sc+1000;
}
return sc;
}
if (friend==0)
{
if (wins(g,v)==1)
{
if (left==0)
return 5000+100*cardPts(g,v)-power(g,v);
if (g==5)
{
if (trumpersLeft()==0)
return 5000+100*cardPts(g,v)-power(g,v);
if (v==1)
return -3000;
if (trickPts()>=9)
return 3000+power(g,v);
return 3000-power(g,v);
}
if (cutAfter(g)==0)
return 3000+power(g,v);
}
}
sc=0-100*cardPts(g,v)-power(g,v);
if (g==5)
{
if (v==1) sc=sc-3000;
}
return sc;
}
int trickPts()
{
int k;
int n;
int t;
int g;
int v;
t=0;
n=getNbCard(7);
for (k=0;k<n;k++)
{
g=getCardGroup(7,k);
v=getCardValue(7,k);
t=t+cardPts(g,v);
}
return t;
}
# An opponent still to play is known void in the suit and can trump it.
int cutAfter(int g)
{
int k;
int s;
int r;
r=0;
for (k=ruleAI.mainHasPlay+1;k<4;k++)
{
s=(ruleAI.startPlayer+k)%4;
if (sameSide(s,ruleAI.player)==0)
{
if (hasPlayerCoupe(s,g)==1)
{
if (hasPlayerCoupe(s,5)==0) r=1;
}
}
}
return r;
}
# A taker whose side has taken every trick so far keeps the Excuse for the
# last trick, which it then takes.
int keepExcuse()
{
if (ruleAI.player!=ruleAI.mainPlayer)
return 0;
if (getNbCard(9)>getNbCardGroup(9,6))
return 0;
return 1;
}
# 1 when a handful is better kept hidden: its bonus goes to the side that wins the deal, so the
# taker shows it only with a hand worth a garde sans, a defender unless the taker holds a garde
# sans or more.
int keepsHandful(int h)
{
if (ruleAI.player==ruleAI.mainPlayer)
{
if (handPoints(h)>=70)
return 0;
return 1;
}
if (ruleAI.contrat>=3)
return 1;
return 0;
}
# The card to play: the Excuse before the last trick, a lead, or a card to follow.
int choosePlay(int h)
{
int ex;
ex=posCard(h,6,0);
if (getNbCard(h)<=2)
{
if (ex>=0)
{
if (keepExcuse()==0)
return ex;
}
}
if (ruleAI.playGroup==0)
return pickLead(h);
return pickFollow(h);
}
void LOOP()
{
int h;
int searched;
h=ruleAI.player+1;
ruleAI.container=h;
ruleAI.clic=2;
if (ruleAI.mode==2) ruleAI.variable5=bidFor(h);
if (ruleAI.mode==1)
{
if (ruleAI.variable1==5) ruleAI.result=chooseEcart(h);
if (ruleAI.variable1==1)
{
ruleAI.result=choosePlay(h);
# The search's card where it ends clearly better than the card of these rules over at most 8
# deals drawn from what the seat has seen in 100 ms, else the card of these rules.
searched=searchCard(8,100,h*128+getNbCard(h));
if (searched!=-1) ruleAI.result=searched;
ruleAI.variable2=keepsHandful(h);
}
}
}
}
