@# Tarot for four seats, one source for every language: @{name} stands for the text of that
@# name in texts_<lang>.txt; four_seats.pli names the containers, seat_texts.pli, table_rules.pli
@# and computer_play.pli hold what the programs do at any number of seats, the bidding stands
@# here.
# Tarot for four players: 78 cards, the Excuse, bidding, chien and discard,
# trick play with its obligations, petit au bout, handfuls, scores per player.
# Seats in the order of play, to the right: 0 South, 1 East (on South's right, towards -x),
# 2 North, 3 West. Containers: 0 deck, 1 to 4 hands of seats 0 to 3, 5 chien, 6 cards shown
# to every seat (the chien, a handful, the hand of a petit sec), 7 trick with the last card
# played first, 8 taker tricks, 9 defence tricks, 10 discard or chien set aside, 11 unused
# (the hidden partner's tricks at five).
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
AddContainer(1,1,-100,0,-175,0,270,0,1);
AddContainer(1,2,200,0,75,0,0,0,1);
AddContainer(1,3,500,0,-175,0,90,0,1);
AddContainer(4,-1,260,0,-275,0,180,0,0);
# The cards shown to every seat lie in the bottom-left corner, under West's tricks and discard
# and left of South's fan, in lines of nine: a petit sec's hand (eighteen cards) leaves the hands,
# the trick, the plates and the texts in view.
AddContainer(4,-1,488,0,-460,0,180,0,1);
AddContainer(2,-1,200,0,-175,0,180,0,1);
AddContainer(3,-1,400,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddContainer(3,-1,0,0,-325,0,180,0,0);
AddContainer(3,-1,0,0,-25,0,180,0,0);
AddTeam("@{seat.south}");
AddTeam("@{seat.east}");
AddTeam("@{seat.north}");
AddTeam("@{seat.west}");
AddPlayer(0,"@{seat.south}",200,318,-548,200,0,-230,0,1);
AddPlayer(1,"@{seat.east}",-173,318,-175,145,0,-175,270,2);
AddPlayer(2,"@{seat.north}",200,318,198,200,0,-120,180,3);
AddPlayer(3,"@{seat.west}",573,318,-175,255,0,-175,90,4);
@include "deck_and_boxes.pli"
}
void LOOP()
{
}
}
programAction
{
# Phases: 2 bidding, 7 the king's call at five, 5 discard, 6 the taker's slam announcement,
# 1 trick play, 8 a deal cancelled for a petit sec, 9 waiting for the score box.
# Action modes: 2 bidding, 1 play with hints, 10 clicks ignored.
# variable1 tells the computer player what to choose: 5 a discard, 1 a card, 6 the slam.
@include "four_seats.pli"
@include "seat_texts.pli"
@include "table_rules.pli"
}
programAI
{
# Modes: 2 a bid in variable5, 1 with variable1 5 a card to discard (with the last one the
# slam in variable5, 1 announced, 0 not), with variable1 1 a card to play and in variable2 1 when
# a handful is to stay hidden, or 2 with the answer in variable5 (1 shown), 10 with variable1 6
# the slam in variable5. A program that leaves the slam's variable5 alone leaves the slam to the
# table's rule. In mode 1 the other variables stay untouched, since hint runs copy them back. At five atout is the
# called card (the king of suit atout, from 5 up the queen of suit atout-4) and playValue its
# holder plus one once it has fallen.
@include "four_seats.pli"
# Hand points for the bid, each weight fitted to how often the computer seats make a petite
# with such a hand over seeded deals: 6 a trump, 1 more a high one (15 to 20) and 1 more each
# past the seventh; 22 more the 21, 14 more the Petit, 20 the Excuse; 7 a king, 3 a queen, 2 a
# knight, 1 a card past the fourth of a suit; a king beside its queen changes nothing
# measurable before the discard. They choose the garde and above and the handful shown; the
# petite reads petiteChance below.
int handPoints(int h)
{
int p;
int g;
int n;
int k;
int v;
n=getNbCardGroup(h,5);
p=6*n+22*findCard(h,5,21)+14*findCard(h,5,1)+20*getNbCardGroup(h,6);
if (n>7) p=p+n-7;
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
v=getCardValue(h,k);
if (v>=15)
{
if (v<=20) p++;
}
}
}
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
p=p+7*findCard(h,g,14)+3*findCard(h,g,13)+2*findCard(h,g,12);
if (n>4) p=p+n-4;
}
return p;
}
# The chance of making a petite with the hand, as its logit times 100 (0 an even chance, -100
# about one in four, +100 three in four): a logistic regression of the petites made on the hand's
# counts, fitted by bench/bidding/fit_bids (Newton's method, a light ridge) on the 7,016 petites
# that the first to speak took, whatever his hand, over 10,000 seeded deals played by these rules
# with the cards by the rules alone (bench_strength --rules-only-play --first-speaker-takes,
# deals 100001 on). It ranks those petites a little better than the hand points: of the pairs of
# a made and a failed petite from 56 to 87 points, 70.4 % in the right order against 68.8 %. The
# trumps from 18 to 20 count for more than the lower ones, a void and a singleton for a little.
int petiteChance(int h)
{
int c;
int g;
int n;
int k;
int v;
n=getNbCardGroup(h,5);
c=-655+51*n+171*findCard(h,5,21)+140*findCard(h,5,1)+134*getNbCardGroup(h,6);
if (findCard(h,5,1)==1)
{
if (n<6) c=c+7;
}
n=getNbCard(h);
for (k=0;k<n;k++)
{
if (getCardGroup(h,k)==5)
{
v=getCardValue(h,k);
if (v>=18)
{
if (v<=20) c=c+37;
}
}
}
for (g=1;g<5;g++)
{
n=getNbCardGroup(h,g);
c=c+62*findCard(h,g,14)+23*findCard(h,g,13)+18*findCard(h,g,12);
if (n>4) c=c+15*(n-4);
if (n==0) c=c+19;
if (n==1) c=c+13;
}
return c;
}
# The highest contract the hand is worth, none when it is not above the best bid. A petite from
# the chance of petiteFrom, by the seat's place in the bidding: the first to speak from -20
# (about 45 %), the second from -60, the third and the last from -90. The passes heard before a
# seat tell it the defence holds less; a first speaker who passes leaves the deal to three seats
# who take with less. Played by these rules with the cards by the rules alone over 2,000 seeded
# deals (from 200001), these steps threw in 14.9 % of the deals and made 58.4 % of the contracts,
# where the hand points from 68 threw in 15.4 % and made 57.8 %; other steps moved along one line
# (-20, -90, -130: 6.5 % and 55.5 %; 0, -40, -80: 19.2 % and 59.1 %; raising the first two seats'
# steps lost on both). A garde and above by the hand points. A garde sans or contre forgoes the
# chien (FFT rules: the taker needs 56 points with no oudler, 51 with one, 41 with two, 36 with
# three; the chien of a garde sans counts for him, that of a garde contre for the defence; a garde
# doubles the deal's value, a garde sans multiplies it by four, a garde contre by six), so they
# wait for hands well above the garde's.
int petiteFrom[4]={-20,-60,-90,-90};
int bidFor(int h)
{
int pt;
int b;
pt=handPoints(h);
b=0;
if (petiteChance(h)>=petiteFrom[(ruleAI.player-ruleAI.firstPlayer+nSeats)%nSeats]) b=1;
if (pt>=84) b=2;
if (pt>=104) b=3;
if (pt>=116) b=4;
if (b<=ruleAI.contrat) b=0;
return b;
}
# The last to speak after three passes takes a petite from a chance of -161 (as many hands as
# from 56 hand points) unless his search, over deals drawn from his hand and the passes heard,
# ends clearly better passing or in a garde: the three who passed hold less than a petite each,
# and a pass throws the deal in (FFT rules: when every player passes, the next dealer deals
# again).
int lastSeatBid(int h)
{
if (petiteChance(h)>=-161)
return 1;
return -1;
}
# 1 when a handful is better kept hidden: its bonus goes to the side that wins the deal, so the
# taker shows it only with a hand he makes three times in four, a defender unless the taker holds
# a garde sans or more.
int keepsHandful(int h)
{
if (ruleAI.player==ruleAI.mainPlayer)
{
if (handPoints(h)>=90)
return 0;
return 1;
}
if (ruleAI.contrat>=3)
return 1;
return 0;
}
@include "computer_play.pli"
}
