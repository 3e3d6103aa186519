@# Coinche's rules script, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt; belote's trick rules, trick play and computer play are included
@# from games/belote, for coinche plays the cards as belote does (undertrump switched off).
# Coinche (belote contree): 4 seats in 2 teams (seats 0 and 2 against 1 and 3), 32 cards, all
# dealt before the bidding. Seats in the order of play, to the right: 0 South, 1 East (on
# South's right), 2 North, 3 West. Containers: 0 deck, 1 to 4 the hands of seats 0 to 3, 5 the
# trick, 6 and 7 the trick piles of teams 0 and 1. Groups 1 to 4: spades, hearts, diamonds,
# clubs; values 1 to 8: 7, 8, 9, 10, jack, queen, king, ace.
# Modes: 11 the game's length, 4 bidding, 5 the contract and announcement boxes, 1 play, 10
# waiting for the score box. Table texts: 1 the dealer and the bids, 2 belote and rebelote, 3 the contract, 4 its
# coinche, 5 the points of a litige.
# South's hand stands tilted towards the eye of the seat's camera, which looks down at 45
# degrees, so that a player reads its indices at every screen size. Each team's tricks lie at
# the right hand of its first player, beside his plate: North-South's at South's, East-West's at
# East's.
programInit
{
void OPEN()
{
AddContainer(3,-1,200,0,-175,0,180,0,0);
AddContainer(1,0,200,40,-500,-40,180,0,1);
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,200,0,75,0,0,0,1);
AddContainer(1,3,500,0,-175,0,90,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,0,20,0,-470,0,90,0,0);
AddContainer(3,1,-135,0,-295,0,0,0,0);
AddTeam("@{team.north_south}");
AddTeam("@{team.east_west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(0,"@{seat.north}",200,318,198,200,0,-120,180,3);
AddPlayer(1,"@{seat.west}",573,318,-175,255,0,-175,90,4);
SetCardSize(55,85);
InitCard(0,"7s",0,1,1);
InitCard(0,"8s",0,1,2);
InitCard(0,"9s",0,1,3);
InitCard(0,"10s",0,1,4);
InitCard(0,"js",0,1,5);
InitCard(0,"qs",0,1,6);
InitCard(0,"ks",0,1,7);
InitCard(0,"as",0,1,8);
InitCard(0,"7h",0,2,1);
InitCard(0,"8h",0,2,2);
InitCard(0,"9h",0,2,3);
InitCard(0,"10h",0,2,4);
InitCard(0,"jh",0,2,5);
InitCard(0,"qh",0,2,6);
InitCard(0,"kh",0,2,7);
InitCard(0,"ah",0,2,8);
InitCard(0,"7d",0,3,1);
InitCard(0,"8d",0,3,2);
InitCard(0,"9d",0,3,3);
InitCard(0,"10d",0,3,4);
InitCard(0,"jd",0,3,5);
InitCard(0,"qd",0,3,6);
InitCard(0,"kd",0,3,7);
InitCard(0,"ad",0,3,8);
InitCard(0,"7c",0,4,1);
InitCard(0,"8c",0,4,2);
InitCard(0,"9c",0,4,3);
InitCard(0,"10c",0,4,4);
InitCard(0,"jc",0,4,5);
InitCard(0,"qc",0,4,6);
InitCard(0,"kc",0,4,7);
InitCard(0,"ac",0,4,8);
CreateDialogBox(1,"@{bid.title}");
AddDialogBoxText(1,"@{bid.question}");
AddDialogBoxOption(1,"@{bid.pass}");
AddDialogBoxOption(1,"@{bid.coinche}");
AddDialogBoxOption(1,"@{bid.surcoinche}");
AddDialogBoxOption(1,"80");
AddDialogBoxOption(1,"90");
AddDialogBoxOption(1,"100");
AddDialogBoxOption(1,"110");
AddDialogBoxOption(1,"120");
AddDialogBoxOption(1,"130");
AddDialogBoxOption(1,"140");
AddDialogBoxOption(1,"150");
AddDialogBoxOption(1,"160");
AddDialogBoxOption(1,"@{bid.capot}");
AddDialogBoxOption(1,"@{bid.other_values}");
CreateDialogBox(2,"@{trump.title}");
AddDialogBoxText(2,"@{trump.question}");
AddDialogBoxOption(2,"@{suit.spades}");
AddDialogBoxOption(2,"@{suit.hearts}");
AddDialogBoxOption(2,"@{suit.diamonds}");
AddDialogBoxOption(2,"@{suit.clubs}");
CreateDialogBox(3,"@{length.title}");
AddDialogBoxText(3,"@{length.question}");
AddDialogBoxOption(3,"@{length.2000}");
AddDialogBoxOption(3,"@{length.1000}");
AddDialogBoxOption(3,"@{length.500}");
}
void LOOP()
{
}
}
programAction
{
int dealer=3;
int trump=0;
int phase=0;
int started=0;
int bidValue=0;
int bidSeat=0;
int bidSuit=0;
int level=1;
int passes=0;
int window=80;
int chosenValue=0;
int reserve=0;
int trickNo=0;
int nIn=0;
int leadGroup=0;
int bestSeat=0;
int bestGroup=0;
int bestStr=0;
int handLead=0;
int handTrump=0;
int handOver=0;
int undertrump=0;
int trickPts=0;
# The team that took the last trick and its ten.
int derTeam=0;
int beloteTeam=2;
int beloteSeat=4;
int beloteShown=0;
int refusalShown=0;
# The game's lengths that box 3 offers, the usual one first.
int gameLengths[3]={2000,1000,500};
int lengthChoices=3;
int pts[2]={0,0};
int tricksOf[2]={0,0};
int ann[2]={0,0};
int shown[14]={0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboSeat[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboPts[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboType[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int comboCode[24]={0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};
int combos=0;
int shownBox=0;
int boxesShown=0;
int bestKey=0;
int bestTeam=2;
int belPts[2]={0,0};
int dealScore[2]={0,0};
int trickScore[2]={0,0};
int dealTotal[2]={0,0};
int roundOff[2]={0,0};
int trumpRank[9]={0,1,2,7,5,8,3,4,6};
int plainRank[9]={0,1,2,3,7,4,5,6,8};
int trumpPts[9]={0,0,0,14,10,20,3,4,11};
int plainPts[9]={0,0,0,0,10,2,3,4,11};
int carreVal[6]={5,3,8,4,7,6};
int carrePts[6]={200,150,100,100,100,100};
int carreHeight[6]={6,5,4,3,2,1};

@include "../belote/trick_rules.pli"

void showDealer()
{
int s;
s=dealer;
if (s==0)
{
createText(1,20,20,"@{deals.south}");
}
if (s==1)
{
createText(1,20,20,"@{deals.east}");
}
if (s==2)
{
createText(1,20,20,"@{deals.north}");
}
if (s==3)
{
createText(1,20,20,"@{deals.west}");
}
createText(6,20,100," ");
}
void showPass(int s)
{
if (s==0)
{
setText(1,"@{passes.south}");
}
if (s==1)
{
setText(1,"@{passes.east}");
}
if (s==2)
{
setText(1,"@{passes.north}");
}
if (s==3)
{
setText(1,"@{passes.west}");
}
}
void showCoinche(int s)
{
if (s==0)
{
setText(1,"@{coinches.south}");
}
if (s==1)
{
setText(1,"@{coinches.east}");
}
if (s==2)
{
setText(1,"@{coinches.north}");
}
if (s==3)
{
setText(1,"@{coinches.west}");
}
createText(4,20,80,"@{contract.coinched}");
}
void showSurcoinche(int s)
{
if (s==0)
{
setText(1,"@{surcoinches.south}");
}
if (s==1)
{
setText(1,"@{surcoinches.east}");
}
if (s==2)
{
setText(1,"@{surcoinches.north}");
}
if (s==3)
{
setText(1,"@{surcoinches.west}");
}
setText(4,"@{contract.surcoinched}");
}
# A contract bid: "South, Hearts : 90", or the capot.
void showBid(int s, int g, int v)
{
if (v==250)
{
if (s==0)
{
if (g==1)
{
setText(1,"@{capot.south.spades}");
}
if (g==2)
{
setText(1,"@{capot.south.hearts}");
}
if (g==3)
{
setText(1,"@{capot.south.diamonds}");
}
if (g==4)
{
setText(1,"@{capot.south.clubs}");
}
}
if (s==1)
{
if (g==1)
{
setText(1,"@{capot.east.spades}");
}
if (g==2)
{
setText(1,"@{capot.east.hearts}");
}
if (g==3)
{
setText(1,"@{capot.east.diamonds}");
}
if (g==4)
{
setText(1,"@{capot.east.clubs}");
}
}
if (s==2)
{
if (g==1)
{
setText(1,"@{capot.north.spades}");
}
if (g==2)
{
setText(1,"@{capot.north.hearts}");
}
if (g==3)
{
setText(1,"@{capot.north.diamonds}");
}
if (g==4)
{
setText(1,"@{capot.north.clubs}");
}
}
if (s==3)
{
if (g==1)
{
setText(1,"@{capot.west.spades}");
}
if (g==2)
{
setText(1,"@{capot.west.hearts}");
}
if (g==3)
{
setText(1,"@{capot.west.diamonds}");
}
if (g==4)
{
setText(1,"@{capot.west.clubs}");
}
}
return;
}
if (s==0)
{
if (g==1)
{
setTextNum(1,"@{bids.south.spades}",v);
}
if (g==2)
{
setTextNum(1,"@{bids.south.hearts}",v);
}
if (g==3)
{
setTextNum(1,"@{bids.south.diamonds}",v);
}
if (g==4)
{
setTextNum(1,"@{bids.south.clubs}",v);
}
}
if (s==1)
{
if (g==1)
{
setTextNum(1,"@{bids.east.spades}",v);
}
if (g==2)
{
setTextNum(1,"@{bids.east.hearts}",v);
}
if (g==3)
{
setTextNum(1,"@{bids.east.diamonds}",v);
}
if (g==4)
{
setTextNum(1,"@{bids.east.clubs}",v);
}
}
if (s==2)
{
if (g==1)
{
setTextNum(1,"@{bids.north.spades}",v);
}
if (g==2)
{
setTextNum(1,"@{bids.north.hearts}",v);
}
if (g==3)
{
setTextNum(1,"@{bids.north.diamonds}",v);
}
if (g==4)
{
setTextNum(1,"@{bids.north.clubs}",v);
}
}
if (s==3)
{
if (g==1)
{
setTextNum(1,"@{bids.west.spades}",v);
}
if (g==2)
{
setTextNum(1,"@{bids.west.hearts}",v);
}
if (g==3)
{
setTextNum(1,"@{bids.west.diamonds}",v);
}
if (g==4)
{
setTextNum(1,"@{bids.west.clubs}",v);
}
}
}
# The contract at the end of the bidding, on the table.
void showContract(int s, int g, int v)
{
if (v==250)
{
if (s==0)
{
if (g==1)
{
createText(3,20,60,"@{contract_capot.south.spades}");
}
if (g==2)
{
createText(3,20,60,"@{contract_capot.south.hearts}");
}
if (g==3)
{
createText(3,20,60,"@{contract_capot.south.diamonds}");
}
if (g==4)
{
createText(3,20,60,"@{contract_capot.south.clubs}");
}
}
if (s==1)
{
if (g==1)
{
createText(3,20,60,"@{contract_capot.east.spades}");
}
if (g==2)
{
createText(3,20,60,"@{contract_capot.east.hearts}");
}
if (g==3)
{
createText(3,20,60,"@{contract_capot.east.diamonds}");
}
if (g==4)
{
createText(3,20,60,"@{contract_capot.east.clubs}");
}
}
if (s==2)
{
if (g==1)
{
createText(3,20,60,"@{contract_capot.north.spades}");
}
if (g==2)
{
createText(3,20,60,"@{contract_capot.north.hearts}");
}
if (g==3)
{
createText(3,20,60,"@{contract_capot.north.diamonds}");
}
if (g==4)
{
createText(3,20,60,"@{contract_capot.north.clubs}");
}
}
if (s==3)
{
if (g==1)
{
createText(3,20,60,"@{contract_capot.west.spades}");
}
if (g==2)
{
createText(3,20,60,"@{contract_capot.west.hearts}");
}
if (g==3)
{
createText(3,20,60,"@{contract_capot.west.diamonds}");
}
if (g==4)
{
createText(3,20,60,"@{contract_capot.west.clubs}");
}
}
}
else
{
if (s==0)
{
if (g==1)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.south.spades}",v);
}
if (g==2)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.south.hearts}",v);
}
if (g==3)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.south.diamonds}",v);
}
if (g==4)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.south.clubs}",v);
}
}
if (s==1)
{
if (g==1)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.east.spades}",v);
}
if (g==2)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.east.hearts}",v);
}
if (g==3)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.east.diamonds}",v);
}
if (g==4)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.east.clubs}",v);
}
}
if (s==2)
{
if (g==1)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.north.spades}",v);
}
if (g==2)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.north.hearts}",v);
}
if (g==3)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.north.diamonds}",v);
}
if (g==4)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.north.clubs}",v);
}
}
if (s==3)
{
if (g==1)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.west.spades}",v);
}
if (g==2)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.west.hearts}",v);
}
if (g==3)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.west.diamonds}",v);
}
if (g==4)
{
createText(3,20,60,"");
setTextNum(3,"@{contract.west.clubs}",v);
}
}
}
}
# The contract in a box for seat 0 to confirm.
void showContractBox(int s, int g)
{
if (s==0)
{
if (g==1)
{
messageBox(7,"@{contract.title}","@{takes.south.spades}","@{contract.ok}");
}
if (g==2)
{
messageBox(7,"@{contract.title}","@{takes.south.hearts}","@{contract.ok}");
}
if (g==3)
{
messageBox(7,"@{contract.title}","@{takes.south.diamonds}","@{contract.ok}");
}
if (g==4)
{
messageBox(7,"@{contract.title}","@{takes.south.clubs}","@{contract.ok}");
}
}
if (s==1)
{
if (g==1)
{
messageBox(7,"@{contract.title}","@{takes.east.spades}","@{contract.ok}");
}
if (g==2)
{
messageBox(7,"@{contract.title}","@{takes.east.hearts}","@{contract.ok}");
}
if (g==3)
{
messageBox(7,"@{contract.title}","@{takes.east.diamonds}","@{contract.ok}");
}
if (g==4)
{
messageBox(7,"@{contract.title}","@{takes.east.clubs}","@{contract.ok}");
}
}
if (s==2)
{
if (g==1)
{
messageBox(7,"@{contract.title}","@{takes.north.spades}","@{contract.ok}");
}
if (g==2)
{
messageBox(7,"@{contract.title}","@{takes.north.hearts}","@{contract.ok}");
}
if (g==3)
{
messageBox(7,"@{contract.title}","@{takes.north.diamonds}","@{contract.ok}");
}
if (g==4)
{
messageBox(7,"@{contract.title}","@{takes.north.clubs}","@{contract.ok}");
}
}
if (s==3)
{
if (g==1)
{
messageBox(7,"@{contract.title}","@{takes.west.spades}","@{contract.ok}");
}
if (g==2)
{
messageBox(7,"@{contract.title}","@{takes.west.hearts}","@{contract.ok}");
}
if (g==3)
{
messageBox(7,"@{contract.title}","@{takes.west.diamonds}","@{contract.ok}");
}
if (g==4)
{
messageBox(7,"@{contract.title}","@{takes.west.clubs}","@{contract.ok}");
}
}
}
void showBelote(int s, int second)
{
if (second==0)
{
if (s==0)
{
createText(2,20,40,"@{belote.south}");
}
if (s==1)
{
createText(2,20,40,"@{belote.east}");
}
if (s==2)
{
createText(2,20,40,"@{belote.north}");
}
if (s==3)
{
createText(2,20,40,"@{belote.west}");
}
}
if (second==1)
{
if (s==0)
{
setText(2,"@{rebelote.south}");
}
if (s==1)
{
setText(2,"@{rebelote.east}");
}
if (s==2)
{
setText(2,"@{rebelote.north}");
}
if (s==3)
{
setText(2,"@{rebelote.west}");
}
}
}

void OPEN()
{
int c;
if (started==0)
{
initTurn();
initTeamScore(0);
initTeamScore(1);
setMaxScore(gameLengths[0]);
started=1;
mix(0);
askLength();
return;
}
for (c=1;c<8;c++)
{
moveCardFast(c,0,-1,0,0,0);
}
coupe(0);
dealHands();
}
# The deal: the cards from the dealer's right, the first bidder.
void dealHands()
{
int s;
int k;
int n;
int vis;
resetPlayerCoupe();
clearText();
showDealer();
showReserve();
s=nextSeat(dealer);
for (k=0;k<12;k++)
{
vis=0;
if (s==0)
{
vis=1;
}
n=3;
if (k>=4)
{
n=2;
}
if (k>=8)
{
n=3;
}
deal(0,n,s+1,1,1,vis,s+1);
s=nextSeat(s);
}
bidValue=0;
bidSeat=0;
bidSuit=0;
level=1;
passes=0;
chosenValue=0;
trump=0;
trickNo=0;
nIn=0;
trickPts=0;
pts[0]=0;
pts[1]=0;
tricksOf[0]=0;
tricksOf[1]=0;
ann[0]=0;
ann[1]=0;
beloteTeam=2;
beloteSeat=4;
phase=4;
ruleAction.atout=0;
ruleAction.player=nextSeat(dealer);
ruleAction.action=4;
publishBidding();
}
void LOOP()
{
if (ruleAction.type==0)
{
return;
}
if (phase==11)
{
lengthStep();
return;
}
if (phase==4)
{
bidStep();
return;
}
if (phase==5)
{
boxStep();
return;
}
if (phase==1)
{
playStep();
return;
}
if (phase==9)
{
scoreStep();
}
}
# The bidding as the computer seats read it: the contract so far, its seat, coinche level and suit.
void publishBidding()
{
ruleAction.variable1=bidValue;
ruleAction.variable2=bidSeat;
ruleAction.variable3=level;
ruleAction.variable4=bidSuit;
}
int canCoinche(int s)
{
if (level!=1)
{
return 0;
}
if (bidValue==0)
{
return 0;
}
if (getPlayerTeam(s)==getPlayerTeam(bidSeat))
{
return 0;
}
return 1;
}
int canSurcoinche(int s)
{
if (level!=2)
{
return 0;
}
if (getPlayerTeam(s)==getPlayerTeam(bidSeat))
{
return 1;
}
return 0;
}
# The lowest contract the seat may bid, 170 when only the capot is left.
int lowestBid()
{
if (bidValue<80)
{
return 80;
}
return bidValue+10;
}
void setShown(int k, int v)
{
shown[k]=v;
SetDialogBoxItemVisible(1,k,v);
}
# The bidding box of the seat to speak: pass; coinche or surcoinche when it may; four contracts
# from the window on, the capot, and other values when more than four contracts are open.
void showBidBox()
{
int s;
int k;
int v;
int low;
s=ruleAction.player;
low=lowestBid();
if (window<low)
{
window=low;
}
setShown(0,1);
setShown(1,canCoinche(s));
setShown(2,canSurcoinche(s));
for (k=3;k<14;k++)
{
setShown(k,0);
}
if (level==1)
{
for (k=3;k<12;k++)
{
v=80+10*(k-3);
if (v>=window)
{
if (v<window+40)
{
setShown(k,1);
}
}
}
if (bidValue<250)
{
setShown(12,1);
}
if (low<130)
{
setShown(13,1);
}
}
ShowDialogBox(1);
}
# The option of the bidding box the answer names, counted among the options shown; -1 for none.
int chosenOption(int answer)
{
int k;
int seen;
seen=0;
for (k=0;k<14;k++)
{
if (shown[k]==1)
{
seen=seen+1;
if (seen==answer)
{
return k;
}
}
}
return -1;
}
# One turn of the bidding. The human answers the bidding box (a contract then asks its trump);
# a computer seat through variable5: 0 pass, 1 coinche, 2 surcoinche, else the contract plus
# the trump suit 1 to 4 (a capot is 250).
void bidStep()
{
int seat;
int k;
int ans;
seat=ruleAction.player;
ruleAction.accept=0;
if (ruleAction.type==2)
{
ruleAction.dialogOn=0;
applyBid(seat,ruleAction.variable5);
return;
}
if (chosenValue>0)
{
if (ruleAction.dialogOn!=2)
{
ShowDialogBox(2);
return;
}
if (ruleAction.dialogAnswer<1)
{
ShowDialogBox(2);
return;
}
ans=chosenValue+ruleAction.dialogAnswer;
chosenValue=0;
ruleAction.dialogOn=0;
applyBid(seat,ans);
return;
}
if (ruleAction.dialogOn!=1)
{
window=lowestBid();
showBidBox();
return;
}
if (ruleAction.dialogAnswer<1)
{
showBidBox();
return;
}
k=chosenOption(ruleAction.dialogAnswer);
ruleAction.dialogOn=0;
if (k==13)
{
window=window+40;
if (window>160)
{
window=lowestBid();
}
showBidBox();
return;
}
if (k>=3)
{
chosenValue=80+10*(k-3);
if (k==12)
{
chosenValue=250;
}
ShowDialogBox(2);
return;
}
ans=0;
if (k==1)
{
ans=1;
}
if (k==2)
{
ans=2;
}
applyBid(seat,ans);
}
# A bid of the seat, checked: a contract above the last one (80 to 160 by tens, or the capot)
# while nobody has coinched, a coinche of the opponents' contract, a surcoinche of the
# coinched team; anything else passes. Then the next seat speaks, or the bidding ends: after
# three passes on a contract, at a surcoinche, when the coinched team has passed twice; four
# passes without a contract deal the cards anew.
void applyBid(int seat, int ans)
{
int v;
int g;
int done;
int next;
done=0;
g=ans%10;
v=ans-g;
if (ans==1)
{
if (canCoinche(seat)==1)
{
level=2;
passes=0;
showCoinche(seat);
done=1;
}
}
if (ans==2)
{
if (canSurcoinche(seat)==1)
{
level=4;
showSurcoinche(seat);
done=1;
}
}
if (ans>=80)
{
if (validBid(v,g)==1)
{
bidValue=v;
bidSuit=g;
bidSeat=seat;
passes=0;
showBid(seat,g,v);
done=1;
}
}
if (done==0)
{
passes=passes+1;
showPass(seat);
}
if (level==4)
{
endBidding(seat);
return;
}
next=nextSeat(seat);
if (level==2)
{
if (passes==2)
{
endBidding(seat);
return;
}
if (getPlayerTeam(next)!=getPlayerTeam(bidSeat))
{
next=nextSeat(next);
}
}
if (level==1)
{
if (bidValue>0)
{
if (passes==3)
{
endBidding(seat);
return;
}
}
if (passes==4)
{
dealer=nextSeat(dealer);
ruleAction.endGame=1;
return;
}
}
ruleAction.player=next;
ruleAction.accept=0;
publishBidding();
window=lowestBid();
showBidBox();
}
int validBid(int v, int g)
{
if (level!=1)
{
return 0;
}
if (g<1)
{
return 0;
}
if (g>4)
{
return 0;
}
if (v<=bidValue)
{
return 0;
}
if (v==250)
{
return 1;
}
if (v<80)
{
return 0;
}
if (v>160)
{
return 0;
}
return 1;
}
# The contract stands: trump, belote and the announcements; seat 0 then confirms the contract
# and each announcement of the team that scores them, one box after the other, before the play.
# The contract's line takes the place of the last bid's, which is cleared.
void endBidding(int seat)
{
trump=bidSuit;
ruleAction.atout=trump;
ruleAction.contrat=bidSeat;
showContract(bidSeat,bidSuit,bidValue);
setText(1,"");
findBelote();
announce();
phase=5;
shownBox=0;
ruleAction.action=5;
ruleAction.player=0;
ruleAction.accept=0;
showNextBox();
}
# The next box for seat 0: the contract, then the announcements; after the last one the play
# starts from the dealer's right.
void showNextBox()
{
if (shownBox==0)
{
shownBox=1;
showContractBox(bidSeat,bidSuit);
return;
}
if (showNextAnnouncement()==1)
{
return;
}
startPlay();
}
@include "../belote/announcements.pli"
@include "../belote/trick_play.pli"
# The contract is made when the taking team's points (tricks, belote and announcements) reach
# it and pass the defence's; a capot contract when the team takes every trick. A team that
# takes every trick counts 250 for its tricks. Made: the taking team scores the contract and its
# points, the defence its points. Failed: the defence scores 160 and the contract (250 and the
# contract for a capot contract) and every announcement. Coinched or surcoinched: the winner
# scores 2 or 4 times that, and every announcement. Belote stays with its team. Equal points,
# not coinched (litige): the defence scores its points; the taking team's contract and points
# wait for the winner of the next deal. Each team's score of the deal is rounded to the nearest
# ten, five and over up (the points that wait in a litige too); the contract was decided on the
# points before rounding.
void scoreDeal()
{
int t;
int d;
int w;
int base;
int made;
int k;
t=getPlayerTeam(bidSeat);
d=1-t;
belPts[0]=0;
belPts[1]=0;
if (beloteTeam<2)
{
belPts[beloteTeam]=20;
}
for (k=0;k<2;k++)
{
dealTotal[k]=pts[k]+belPts[k]+ann[k];
trickScore[k]=pts[k];
if (tricksOf[k]==8)
{
trickScore[k]=250;
}
}
base=160;
made=0;
if (bidValue==250)
{
base=250;
if (tricksOf[t]==8)
{
made=1;
}
}
else
{
if (dealTotal[t]>=bidValue)
{
if (dealTotal[t]>dealTotal[d])
{
made=1;
}
if (dealTotal[t]==dealTotal[d])
{
if (level==1)
{
made=2;
}
}
}
}
if (made==2)
{
dealScore[d]=trickScore[d]+ann[d]+belPts[d];
dealScore[t]=belPts[t];
reserve=reserve+roundedToTen(bidValue+trickScore[t]+ann[t]);
showReserve();
}
else
{
w=d;
if (made==1)
{
w=t;
}
if (level>1)
{
dealScore[w]=level*(base+bidValue)+ann[0]+ann[1]+belPts[w];
dealScore[1-w]=belPts[1-w];
}
else
{
if (made==1)
{
dealScore[t]=bidValue+trickScore[t]+ann[t]+belPts[t];
dealScore[d]=trickScore[d]+ann[d]+belPts[d];
}
else
{
dealScore[d]=base+bidValue+ann[0]+ann[1]+belPts[d];
dealScore[t]=belPts[t];
}
}
dealScore[w]=dealScore[w]+reserve;
reserve=0;
}
for (k=0;k<2;k++)
{
roundOff[k]=roundedToTen(dealScore[k])-dealScore[k];
dealScore[k]=dealScore[k]+roundOff[k];
}
addTeamScore(0,dealScore[0]);
addTeamScore(1,dealScore[1]);
scoreBreakdown(t,made);
showWinner();
nextTurn();
phase=9;
ruleAction.action=10;
ruleAction.player=0;
ruleAction.accept=0;
# The last deal's table says the game is over.
if (gameWinner()<2) ShowDialogScore(9,"@{scores.title}","@{scores.end_of_game}");
if (gameWinner()==2) ShowDialogScore(9,"@{scores.title}","@{scores.end_of_deal}");
}
# The score table's breakdown of the deal: each team's card points, the ten of the last trick,
# what a capot adds to make its tricks 250, its announcements and belote, the contract bid, the
# rounding and whether the contract was made.
void scoreBreakdown(int t, int made)
{
int k;
int dk;
for (k=0;k<2;k++)
{
dk=0;
if (derTeam==k) dk=10;
addScoreLine("@{scores.line.points}",k,pts[k]-dk);
}
addScoreLine("@{scores.line.der}",derTeam,10);
for (k=0;k<2;k++)
{
if (trickScore[k]>pts[k]) addScoreLine("@{scores.line.capot}",k,trickScore[k]-pts[k]);
}
if (ann[0]+ann[1]>0)
{
addScoreLine("@{scores.line.announcements}",0,ann[0]);
addScoreLine("@{scores.line.announcements}",1,ann[1]);
}
if (belPts[0]>0) addScoreLine("@{scores.line.belote}",0,belPts[0]);
if (belPts[1]>0) addScoreLine("@{scores.line.belote}",1,belPts[1]);
addScoreLine("@{scores.line.contract}",t,bidValue);
if (roundOff[0]!=0)
{
addScoreLine("@{scores.line.rounding}",0,roundOff[0]);
}
if (roundOff[1]!=0)
{
addScoreLine("@{scores.line.rounding}",1,roundOff[1]);
}
if (made==1) addScoreLine("@{scores.line.made}",-1,0);
if (made==0) addScoreLine("@{scores.line.failed}",-1,0);
if (made==2) addScoreLine("@{scores.line.litige}",-1,0);
}
int roundedToTen(int v)
{
return (v+5)/10*10;
}
# The points of a litige that wait for the next deal's winner.
void showReserve()
{
if (reserve>0)
{
createText(5,20,100,"");
setTextNum(5,"@{litige.waiting}",reserve);
}
}

}
programAI
{
int me=0;
int hand=1;
int trump=0;
int nIn=0;
int leadGroup=0;
int bestSeat=0;
int bestGroup=0;
int bestStr=0;
int handLead=0;
int handTrump=0;
int handOver=0;
int undertrump=0;
int legal[8]={0,0,0,0,0,0,0,0};
# The search for the card to play: deals drawn at most, and milliseconds, for each card.
int searchSamples=16;
int searchMilliseconds=100;
# The search for a contract: deals drawn at most and milliseconds for the whole question, and how
# far below the lowest contract open the hand's own level may lie for the search to be asked when
# the rules pass: chosen on seeded duplicate deals against the program that bid by its rules alone.
int bidSamples=32;
int bidMilliseconds=150;
int bidSearchBelow=20;
# How far below the rules' step a hand's stoppers (coinche) or trump strength (surcoinche) may lie
# for the search to be asked when the rules pass.
int coincheSearchBelow=1;
int surcoincheSearchBelow=2;
int trumpRank[9]={0,1,2,7,5,8,3,4,6};
int plainRank[9]={0,1,2,3,7,4,5,6,8};
int trumpPts[9]={0,0,0,14,10,20,3,4,11};
int plainPts[9]={0,0,0,0,10,2,3,4,11};
int trumpWorth[9]={0,1,1,3,2,4,1,1,2};
# The bids heard this deal, seat by seat (each seat's last one), and whether its play has begun.
int heardValue[4]={0,0,0,0};
int heardSuit[4]={0,0,0,0};
int heardPlay=0;

@include "../belote/trick_rules.pli"


void LOOP()
{
me=ruleAI.player;
hand=me+1;
trump=ruleAI.atout;
ruleAI.result=-1;
if (ruleAI.mode==4)
{
chooseBid();
return;
}
if (ruleAI.mode==1)
{
heardPlay=1;
choosePlay();
}
}
# A bid from the seat's hand and the bids it has heard (noteBid): the contract its best suit is
# worth (80 from a strength of 8, ten more for each point, the capot from 18), or the partner's
# suit raised by what the hand adds to it, over the opponents' contract or over the partner's when
# the raise adds twenty; a coinche of the opponents' contract when the hand and the partner's bid
# hold five stoppers against it (coinchePower: a coinche on less loses more than it wins over
# seeded deals); a surcoinche of our coinched contract with a strong trump hand; else a pass.
# Coinches and surcoinches near those steps are the search's (searchedCoinche).
void chooseBid()
{
int value;
int seat;
int coinched;
int suit;
int g;
int s;
int best;
int bestSuit;
int mine;
int partner;
int ours;
value=ruleAI.variable1;
seat=ruleAI.variable2;
coinched=ruleAI.variable3;
suit=ruleAI.variable4;
ruleAI.variable5=0;
noteBid(value,seat,suit);
partner=(me+2)%4;
if (coinched==2)
{
g=strength(hand,suit);
if (g>=13)
{
ruleAI.variable5=2;
}
if (g>=13-surcoincheSearchBelow)
{
searchedCoinche(2,value);
}
return;
}
if (coinched!=1)
{
return;
}
ours=0;
if (value>0)
{
if (getPlayerTeam(seat)==getPlayerTeam(me))
{
ours=1;
}
}
best=0;
bestSuit=1;
for (g=1;g<5;g++)
{
s=strength(hand,g);
if (s>best)
{
best=s;
bestSuit=g;
}
}
mine=0;
if (best>=8)
{
mine=80+10*(best-8);
}
if (mine>160)
{
mine=160;
}
if (best>=18)
{
mine=250;
}
if (heardSuit[partner]>0)
{
g=heardSuit[partner];
s=heardValue[partner]+raiseOf(g);
if (s>160)
{
s=160;
}
if (s>=mine)
{
mine=s;
bestSuit=g;
}
if (ours==1)
{
if (mine<value+20)
{
return;
}
}
}
if (ours==1)
{
if (heardSuit[partner]==0)
{
return;
}
}
if (mine>value)
{
ruleAI.variable5=mine+bestSuit;
searchedBid(mine);
return;
}
if (ours==0)
{
if (value>0)
{
if (value<250)
{
g=coinchePower(suit,partner);
if (g>=5)
{
ruleAI.variable5=1;
}
if (g>=5-coincheSearchBelow)
{
searchedCoinche(1,value);
}
if (ruleAI.variable5==1)
{
return;
}
}
}
s=80;
if (value>=80)
{
s=value+10;
}
if (s<=160)
{
if (80+10*(best-8)>=s-bidSearchBelow)
{
ruleAI.variable5=s;
searchedBid(s);
}
}
}
}
# The contract at level v that the search prefers over deals drawn from what the seat has seen,
# each played out by these rules: the answers v+1 to v+4 bid it in each suit, v alone passes (a
# bid without a suit). The answer of the rules, in variable5, stands unless another ends clearly
# better.
void searchedBid(int v)
{
int a;
a=searchAnswer(bidSamples,bidMilliseconds,7+me*64+v,v,v+4);
if (a>=v)
{
if (a<=v+4)
{
ruleAI.variable5=a;
}
}
if (ruleAI.variable5==v)
{
ruleAI.variable5=0;
}
}
# The coinche (level 1) or surcoinche (level 2) of the contract of that value, or a pass, that the
# search prefers over deals drawn from what the seat has seen, each played out by these rules: the
# answers 0 (a pass) to the level, one below the level a pass as well. The drawn deals give the
# bidders hands with which these rules bid as they were heard to. The answer of the rules, in
# variable5, stands unless another ends clearly better.
void searchedCoinche(int level, int value)
{
int a;
a=searchAnswer(bidSamples,bidMilliseconds,11+me*64+value+level,0,level);
if (a>=0)
{
if (a<=level)
{
ruleAI.variable5=a;
}
}
if (ruleAI.variable5<level)
{
ruleAI.variable5=0;
}
}
# Keeps the contract so far as its seat's bid: every bid is the contract at the next seat's turn.
# The bids heard are forgotten once the play of a deal has been seen.
void noteBid(int value, int seat, int suit)
{
int k;
if (heardPlay==1)
{
for (k=0;k<4;k++)
{
heardValue[k]=0;
heardSuit[k]=0;
}
heardPlay=0;
}
if (value>0)
{
if (value<250)
{
heardValue[seat]=value;
heardSuit[seat]=suit;
}
}
}
# What the hand adds to the partner's contract in suit g: ten for each two of its jack, nine and
# ace of g and its aces of the other suits (a full ten for each loses more contracts than it wins).
int raiseOf(int g)
{
int k;
int n;
n=findCard(hand,g,5)+findCard(hand,g,3)+findCard(hand,g,8);
for (k=1;k<5;k++)
{
if (k!=g)
{
n=n+findCard(hand,k,8);
}
}
return 10*(n/2);
}
# How much the defence holds against a contract in suit g: the hand's stoppers, one more when the
# partner bid another suit.
int coinchePower(int g, int partner)
{
int n;
n=stoppers(g);
if (heardSuit[partner]>0)
{
if (heardSuit[partner]!=g)
{
n=n+1;
}
}
return n;
}
# What the hand holds against a contract in suit g: its jack (two) and nine of g, and its aces
# of the other suits.
int stoppers(int g)
{
int k;
int n;
n=findCard(hand,g,5)*2+findCard(hand,g,3);
for (k=1;k<5;k++)
{
if (k!=g)
{
n=n+findCard(hand,k,8);
}
}
return n;
}
@include "../belote/computer_play.pli"

}
